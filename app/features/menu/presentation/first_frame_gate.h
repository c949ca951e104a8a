#pragma once

// Opens as the window prepares the item's first frame (its first polish), not as the item is
// made: what binds to `open` is made for the state the page is in when it is first drawn, so a
// tab chosen between the page's making and its first frame is the only one made.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class FirstFrameGate : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

 public:
  explicit FirstFrameGate(QQuickItem* parent = nullptr);

  bool isOpen() const { return open_; }

 Q_SIGNALS:
  void openChanged();

 protected:
  void componentComplete() override;
  void updatePolish() override;

 private:
  bool open_ = false;
};

}  // namespace quorvel
