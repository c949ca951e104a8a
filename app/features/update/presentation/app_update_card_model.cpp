#include "features/update/presentation/app_update_card_model.h"

#include "core/platform/app_version_provider.h"

#include <QPointer>

namespace quorvel {

AppUpdateCardModel::AppUpdateCardModel(QObject* parent) : ScreenModel(parent) {}

AppUpdateCardModel::~AppUpdateCardModel() = default;

void AppUpdateCardModel::follow() {
  ProviderContainer* found = container();
  if (found && found == followed_ && subscription_.isOpen()) return;
  subscription_ = ProviderSubscription();
  followed_ = found;
  if (!found) return;
  QPointer<AppUpdateCardModel> self(this);
  subscription_ = found->listen(
      appVersionProvider,
      [self](const AsyncValue<AppVersion>& value) {
        if (!self) return;
        showAsyncValue(self->version_, value, [](const AppVersion& version) {
          return QStringLiteral("Quorvel ") + QString::fromStdString(version.label());
        });
      },
      true);
}

}  // namespace quorvel
