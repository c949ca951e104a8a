#pragma once

#include "core/platform/app_version_provider.h"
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
// on this build nothing moves the state from AppUpdateUnknown.
class AppUpdateController {
 public:
  using AppVersionReader = std::function<QCoro::Task<AppVersion>()>;

  AppUpdateController(AppVersionReader readVersion, std::string manifestUrl)
      : readVersion_(std::move(readVersion)), manifestUrl_(std::move(manifestUrl)) {}

  const AppUpdateState& state() const { return state_; }
  const std::string& manifestUrl() const { return manifestUrl_; }
  // Forgets the check timer (there is none on this build).
  void stopTimer() { timerRunning_ = false; }

 private:
  AppVersionReader readVersion_;
  std::string manifestUrl_;
  AppUpdateState state_ = appUpdateUnknown;
  bool timerRunning_ = false;
};

// Whether the update banner shows for `state` after staff dismissed `dismissedBuild`: only an
// available release whose build wasn't dismissed.
bool updateBannerShows(const AppUpdateState& state, std::optional<std::int64_t> dismissedBuild);

}  // namespace quorvel
