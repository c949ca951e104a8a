#include "features/menu_import/presentation/menu_import_source_dialog_model.h"

#include "shared/widgets/app_dialog.h"

#include <QQuickItem>

namespace quorvel {

void MenuImportSourceDialogModel::setHasPreviousImports(bool has) {
  if (has == hasPreviousImports_) return;
  hasPreviousImports_ = has;
  Q_EMIT tilesChanged();
}

QVariantList MenuImportSourceDialogModel::tiles() const {
  const auto tile = [](const char* icon, const char* title, const char* subtitle, MenuImportStartAction action) {
    return QVariantMap{{"icon", QString::fromLatin1(icon)},
                       {"title", QString::fromLatin1(title)},
                       {"subtitle", QString::fromLatin1(subtitle)},
                       {"action", int(action)}};
  };
  QVariantList tiles;
  if (hasPreviousImports_)
    tiles << tile("history", "Previous Imports", "Review a previous import.", MenuImportStartAction::previous);
  tiles << tile("photo_camera", "Take Photo", "Photograph a menu page.", MenuImportStartAction::camera)
        << tile("folder_open", "Choose File", "Choose photos or one PDF.", MenuImportStartAction::file);
  return tiles;
}

std::optional<MenuImportStartAction> menuImportStartActionOf(const std::optional<QVariant>& answer) {
  if (!answer) return std::nullopt;
  bool isNumber = false;
  const int value = answer->toInt(&isNumber);
  if (!isNumber || value < int(MenuImportStartAction::camera) || value > int(MenuImportStartAction::previous))
    return std::nullopt;
  return MenuImportStartAction(value);
}

QCoro::Task<std::optional<MenuImportStartAction>> askMenuImportSource(QPointer<QQuickItem> context,
                                                                     bool hasPreviousImports) {
  auto showing = showAppNotice(std::move(context), QStringLiteral("MenuImportSourceDialog"),
                               QVariantMap{{"hasPreviousImports", hasPreviousImports}});
  co_return menuImportStartActionOf(co_await std::move(showing));
}

}  // namespace quorvel
