#include "core/update/app_update_provider.h"

#include "core/config/firebase_project.h"

namespace quorvel {

std::string manifestUrlForThisBuild(const std::string& projectId) {
  return hostingUrlFor(projectId) + "updates/android.json";
}

bool updateBannerShows(const AppUpdateState& state, std::optional<std::int64_t> dismissedBuild) {
  const auto* available = std::get_if<AppUpdateAvailable>(&state);
  return available && dismissedBuild != available->release.buildNumber;
}

}  // namespace quorvel
