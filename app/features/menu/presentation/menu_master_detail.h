#pragma once

// The list-and-detail layout of the Categories and Choices tabs: where the list stands for a
// width, and whether the one-pane layout shows the detail.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

enum class MenuListPlace { beside = 0, above = 1, page = 2 };

// Narrower than 600: one pane; 600 up to 720: list above detail; 720 and wider: side by side.
MenuListPlace menuListPlaceFor(double width);

class MenuMasterDetailModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
  // The id the detail shows; "" for none.
  Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY changed)
  // 0 beside, 1 above, 2 page.
  Q_PROPERTY(int place READ place NOTIFY changed)
  Q_PROPERTY(bool showingDetails READ showingDetails NOTIFY changed)
  // One pane showing the detail: the list is hidden (kept alive) and the back link shows.
  Q_PROPERTY(bool detailPage READ detailPage NOTIFY changed)
  Q_PROPERTY(bool listShown READ listShown NOTIFY changed)
  Q_PROPERTY(QString backText READ backText NOTIFY changed)

 public:
  explicit MenuMasterDetailModel(QObject* parent = nullptr) : QObject(parent) {}

  double width() const { return width_; }
  void setWidth(double width);
  QString title() const { return title_; }
  void setTitle(const QString& title);
  QString selection() const { return selection_; }
  // A different selection shows the detail when there is one, the list when there is none.
  void setSelection(const QString& selection);
  int place() const { return int(menuListPlaceFor(width_)); }
  bool showingDetails() const { return showingDetails_; }
  bool detailPage() const { return place() == int(MenuListPlace::page) && showingDetails_; }
  bool listShown() const { return !detailPage(); }
  QString backText() const { return QStringLiteral("Back to ") + title_; }

  // A row tapped in the one-pane place.
  Q_INVOKABLE void open();
  // The "Back to" link.
  Q_INVOKABLE void back();

 Q_SIGNALS:
  void changed();

 private:
  double width_ = 0;
  QString title_;
  QString selection_;
  bool showingDetails_ = false;
};

}  // namespace quorvel
