#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// Where a kit dialog stands among the dialogs its window shows, newest on top. Qt 6.4 hands the
// wheel to no item of a modal popup opened over another modal popup (the one beneath swallows
// it, so a long dialog opened from a dialog would not scroll by wheel): a dialog covered by a
// newer one therefore gives up its modality while covered; the newer one dims the window and
// holds the pointer and keys, and the covered one is modal again once it is on top.
class DialogLayer : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // An item of the dialog (its content), through which its window is found once shown.
  Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
  Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
  // Shown under a newer dialog of the same window.
  Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged)

 public:
  explicit DialogLayer(QObject* parent = nullptr) : QObject(parent) {}
  ~DialogLayer() override;

  QQuickItem* item() const { return item_; }
  void setItem(QQuickItem* item);
  bool shown() const { return shown_; }
  void setShown(bool shown);
  bool covered() const { return covered_; }

 Q_SIGNALS:
  void itemChanged();
  void shownChanged();
  void coveredChanged();

 private:
  void join();
  // Leaves the window's stack; `quietly` while being destroyed (no signal of its own).
  void leave(bool quietly = false);
  void setCovered(bool covered);
  // Each shown layer of the window is covered unless it is the newest.
  static void restack(QQuickWindow* window);

  QPointer<QQuickItem> item_;
  QPointer<QQuickWindow> window_;  // the window whose stack holds this layer, while shown
  bool shown_ = false;
  bool covered_ = false;
};

}  // namespace quorvel
