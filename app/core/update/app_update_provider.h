#pragma once

#include "core/platform/app_version_provider.h"
#include "core/providers/providers.h"
#include "core/update/app_update_state.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// The address of the update manifest: the project's hosting endpoint followed by
// "updates/android.json". The desktop build fetches no manifest; the server clock check asks
// this address for its Date.
std::string manifestUrlForThisBuild(const std::string& projectId);

// Holds the update state the shell reacts to. The update flow serves the Android build only:
// on this build nothing moves the state from AppUpdateUnknown and no manifest is fetched.
class AppUpdateController : public Notifier<AppUpdateState> {
 public:
  using AppVersionReader = std::function<QCoro::Task<AppVersion>()>;

  // Takes the version reader (waiting for appVersionProvider) and this project's manifest
  // address from the container.
  AppUpdateState build(Ref& ref) override;

  const std::string& manifestUrl() const { return manifestUrl_; }
  // Forgets the check timer (there is none on this build); the provider's disposal calls it.
  void stopTimer() { timerRunning_ = false; }

 private:
  AppVersionReader readVersion_;
  std::string manifestUrl_;
  bool timerRunning_ = false;
};

// The update state, for the life of the container.
inline const NotifierProvider<AppUpdateController> appUpdateProvider{"appUpdateProvider"};

// The build number of the last release whose banner staff dismissed; none at first. Forgotten
// when the container is rebuilt.
class DismissedUpdateBuild : public Notifier<std::optional<std::int64_t>> {
 public:
  std::optional<std::int64_t> build(Ref&) override { return std::nullopt; }
  void dismiss(std::int64_t buildNumber) { setState(buildNumber); }
};
inline const NotifierProvider<DismissedUpdateBuild> dismissedUpdateBuildProvider{"dismissedUpdateBuildProvider"};

// Whether the update banner shows for `state` after staff dismissed `dismissedBuild`: only an
// available release whose build wasn't dismissed.
bool updateBannerShows(const AppUpdateState& state, std::optional<std::int64_t> dismissedBuild);

}  // namespace quorvel
