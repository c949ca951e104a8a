/*
 * Turns two watched values, the update state and the dismissed build, into the banner's visibility
 * and text. A change in either runs refresh(), which emits changed() only when something differs;
 * dismiss() writes the offered build back to its provider rather than hiding the banner itself.
 */
#include "features/update/presentation/app_update_banner_model.h"

#include "core/update/android_apk_installer.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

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

void AppUpdateBannerModel::refresh() {
  bool shows = false;
  QString message;
  std::int64_t build = 0;
  // While either value is unknown the banner stays hidden. std::get relies on updateBannerShows
  // accepting only AppUpdateAvailable, as it throws for another alternative.
  if (state_.known() && dismissed_.known() && updateBannerShows(state_.value(), dismissed_.value())) {
    const AppRelease& release = std::get<AppUpdateAvailable>(state_.value()).release;
    shows = true;
    message = QStringLiteral("Quorvel v") + QString::fromStdString(release.versionName) + QStringLiteral(" is available.");
    build = release.buildNumber;
  }
  // The build is compared too, so dismiss() doesn't act on an older release's number.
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
  ProviderContainer* found = container();
  if (!shows_ || !found) return;
  found->read(dismissedUpdateBuildProvider.notifier())->dismiss(offeredBuild_);
}

}  // namespace quorvel
