/*
 * Supplies the tiles of the import source dialog and turns the dialog's answer back into a start
 * action. The tiles are made again whenever the previous imports flag changes. Each tile carries
 * its action as a number, and menuImportStartActionOf checks such a number before it becomes an
 * action again. askMenuImportSource joins the two ends: it shows the dialog, waits for it to close
 * and converts what it closed with.
 */
#include "features/menu_import/presentation/menu_import_source_dialog_model.h"

#include "shared/widgets/app_dialog.h"

#include <QQuickItem>

namespace quorvel {

MenuImportSourceDialogModel::MenuImportSourceDialogModel(QObject* parent)
    : QObject(parent),
      tiles_(std::make_unique<RowList<MenuImportSourceTile>>(
          std::vector<RowRole<MenuImportSourceTile>>{
              {"icon", [](const MenuImportSourceTile& tile) { return QVariant(tile.icon); }},
              {"title", [](const MenuImportSourceTile& tile) { return QVariant(tile.title); }},
              {"subtitle", [](const MenuImportSourceTile& tile) { return QVariant(tile.subtitle); }},
              {"action", [](const MenuImportSourceTile& tile) { return QVariant(int(tile.action)); }}},
          [](const MenuImportSourceTile& tile) { return QString::number(int(tile.action)); })) {
  showTiles();
}

// An unchanged value returns early, so it neither rebuilds the tiles nor emits the signal.
void MenuImportSourceDialogModel::setHasPreviousImports(bool has) {
  if (has == hasPreviousImports_) return;
  hasPreviousImports_ = has;
  showTiles();
  Q_EMIT tilesChanged();
}

void MenuImportSourceDialogModel::showTiles() {
  // The texts are read as Latin-1, so they should stay plain ASCII; a UTF-8 character outside it
  // would come out garbled.
  const auto tile = [](const char* icon, const char* title, const char* subtitle, MenuImportStartAction action) {
    return MenuImportSourceTile{QString::fromLatin1(icon), QString::fromLatin1(title), QString::fromLatin1(subtitle),
                                action};
  };
  std::vector<MenuImportSourceTile> tiles;
  if (hasPreviousImports_)
    tiles.push_back(tile("history", "Previous Imports", "Review a previous import.", MenuImportStartAction::previous));
  tiles.push_back(tile("photo_camera", "Take Photo", "Photograph a menu page.", MenuImportStartAction::camera));
  tiles.push_back(tile("folder_open", "Choose File", "Choose photos or one PDF.", MenuImportStartAction::file));
  tiles_->replace(std::move(tiles));
}

std::optional<MenuImportStartAction> menuImportStartActionOf(const std::optional<QVariant>& answer) {
  if (!answer) return std::nullopt;
  // toInt also gives 0 when it fails, so this flag is what tells a real 0 from an answer that is
  // no number.
  bool isNumber = false;
  const int value = answer->toInt(&isNumber);
  // This relies on camera being the lowest and previous the highest action; an action added
  // outside that range would be turned into none.
  if (!isNumber || value < int(MenuImportStartAction::camera) || value > int(MenuImportStartAction::previous))
    return std::nullopt;
  return MenuImportStartAction(value);
}

QCoro::Task<std::optional<MenuImportStartAction>> askMenuImportSource(QPointer<QQuickItem> context,
                                                                     bool hasPreviousImports) {
  auto showing = showAppNotice(std::move(context), {QStringLiteral("Quorvel.MenuImport"), QStringLiteral("MenuImportSourceDialog")},
                               QVariantMap{{"hasPreviousImports", hasPreviousImports}});
  co_return menuImportStartActionOf(co_await std::move(showing));
}

}  // namespace quorvel
