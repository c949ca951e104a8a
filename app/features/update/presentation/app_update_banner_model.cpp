#include "features/update/presentation/app_update_banner_model.h"

#include "core/update/android_apk_installer.h"
#include "core/update/app_update_provider.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

#include <QPointer>

namespace quorvel {

bool openAppUpdate(const QQuickItem* context) {
  try {
    // The dialog first makes sure this app may install packages.
    if (!AndroidApkInstaller().canRequestInstalls()) AndroidApkInstaller().openInstallPermissionSettings();
    return true;
  } catch (const UnsupportedOperationError& error) {
    showAppError(context, QString::fromUtf8(error.what()));
    return false;
  }
}

AppUpdateBannerModel::AppUpdateBannerModel(QObject* parent) : ScreenModel(parent) {}

AppUpdateBannerModel::~AppUpdateBannerModel() = default;

void AppUpdateBannerModel::follow() { attach(container()); }

void AppUpdateBannerModel::attach(ProviderContainer* container) {
  if (container && container == followed_ && stateSubscription_.isOpen()) return;
  stateSubscription_ = ProviderSubscription();
  dismissedSubscription_ = ProviderSubscription();
  followed_ = container;
  if (!container || container->isDisposed()) {
    refresh();
    return;
  }
  QPointer<AppUpdateBannerModel> self(this);
  auto changed = [self](const auto&) {
    if (self) self->refresh();
  };
  stateSubscription_ = container->listen(appUpdateProvider, changed);
  dismissedSubscription_ = container->listen(dismissedUpdateBuildProvider, changed);
  refresh();
}

void AppUpdateBannerModel::refresh() {
  bool shows = false;
  QString message;
  std::int64_t build = 0;
  if (followed_ && !followed_->isDisposed()) {
    const AppUpdateState state = followed_->read(appUpdateProvider);
    if (updateBannerShows(state, followed_->read(dismissedUpdateBuildProvider))) {
      const AppRelease& release = std::get<AppUpdateAvailable>(state).release;
      shows = true;
      message = QStringLiteral("Quorvel v") + QString::fromStdString(release.versionName) + QStringLiteral(" is available.");
      build = release.buildNumber;
    }
  }
  if (shows == shows_ && message == message_ && build == offeredBuild_) return;
  shows_ = shows;
  message_ = message;
  offeredBuild_ = build;
  Q_EMIT changed();
}

void AppUpdateBannerModel::update() {
  if (shows_) openAppUpdate(view());
}

void AppUpdateBannerModel::dismiss() {
  if (!shows_ || !followed_ || followed_->isDisposed()) return;
  followed_->read(dismissedUpdateBuildProvider.notifier())->dismiss(offeredBuild_);
}

}  // namespace quorvel
