/*
 * Starts the update state at unknown, keeping a version reader and the manifest address, and
 * decides when the update banner shows.
 */
#include "core/update/app_update_provider.h"

#include "core/config/firebase_project.h"
#include "core/config/firebase_bootstrap.h"
#include "core/providers/known.h"

namespace quorvel {

std::string manifestUrlForThisBuild(const std::string& projectId) {
  return hostingUrlFor(projectId) + "updates/android.json";
}

namespace {

QCoro::Task<AppVersion> waitForAppVersion(Ref ref) {
  auto known = awaitKnown(ref, appVersionProvider);
  co_return co_await std::move(known);
}

}  // namespace

AppUpdateState AppUpdateController::build(Ref& ref) {
  // The reader may run after build returns, so it holds its own copy of the Ref rather than the
  // reference.
  Ref kept = ref;
  readVersion_ = [kept]() { return waitForAppVersion(kept); };
  manifestUrl_ = manifestUrlForThisBuild(cloud::firebaseProjectId(*ref.read(processStateProvider)));
  ref.onDispose([this] { stopTimer(); });
  return appUpdateUnknown;
}

bool updateBannerShows(const AppUpdateState& state, std::optional<std::int64_t> dismissedBuild) {
  // An empty dismissedBuild differs from every number, so the banner shows until that exact build
  // is dismissed; a required update gives false.
  const auto* available = std::get_if<AppUpdateAvailable>(&state);
  return available && dismissedBuild != available->release.buildNumber;
}

}  // namespace quorvel
