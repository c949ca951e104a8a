#pragma once

// The source dialog of a menu import: where the pages come from (a previous import, the camera
// or files).
//
// Entry for the import flow: `askMenuImportSource(context, hasPreviousImports)` shows the dialog
// over the window of `context` and gives the owner's answer (camera, file or previous), or none
// when cancelled or tapped away. The flow then runs the picker (camera or file) or opens the
// import history (previous).

#include "features/menu_import/models/menu_import_source.h"
#include "shared/widgets/row_list.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QQuickItem;

namespace quorvel {

// One tile of the dialog; the action keys it.
struct MenuImportSourceTile {
  QString icon;
  QString title;
  QString subtitle;
  MenuImportStartAction action = MenuImportStartAction::camera;
};

class MenuImportSourceDialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasPreviousImports READ hasPreviousImports WRITE setHasPreviousImports NOTIFY tilesChanged)
  Q_PROPERTY(quorvel::RowListModel* tiles READ tiles CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message CONSTANT)
  Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)

 public:
  explicit MenuImportSourceDialogModel(QObject* parent = nullptr);

  bool hasPreviousImports() const { return hasPreviousImports_; }
  void setHasPreviousImports(bool has);
  // Top to bottom. Roles: icon, title, subtitle, action (a MenuImportStartAction as a number).
  RowList<MenuImportSourceTile>* tiles() const { return tiles_.get(); }
  static QString title() { return QStringLiteral("Import menu"); }
  static QString message() {
    return QStringLiteral("Take a photo, or choose photos or a PDF. Upload menus only. No photos of people or documents "
                          "with personal details.");
  }
  static QString cancelLabel() { return QStringLiteral("Cancel"); }

 Q_SIGNALS:
  void tilesChanged();

 private:
  void showTiles();

  bool hasPreviousImports_ = false;
  std::unique_ptr<RowList<MenuImportSourceTile>> tiles_;
};

// The dialog's answer as the dialog closed with it (none: cancelled).
std::optional<MenuImportStartAction> menuImportStartActionOf(const std::optional<QVariant>& answer);

QCoro::Task<std::optional<MenuImportStartAction>> askMenuImportSource(QPointer<QQuickItem> context,
                                                                     bool hasPreviousImports);

}  // namespace quorvel
