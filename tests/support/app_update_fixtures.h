#pragma once

// A fixed app update state for tests: this build never leaves the unknown state by itself.

#include "core/update/app_update_provider.h"

#include <memory>

namespace quorvel::testing {

class FixedAppUpdate : public AppUpdateController {
 public:
  explicit FixedAppUpdate(AppUpdateState state) : state_(std::move(state)) {}
  AppUpdateState build(Ref&) override { return state_; }

 private:
  AppUpdateState state_;
};

inline ProviderOverride appUpdateFixedAt(AppUpdateState state) {
  return appUpdateProvider.overrideWith([state] { return std::make_shared<FixedAppUpdate>(state); });
}

inline AppRelease offeredRelease(std::int64_t build, std::string version = "2.3.0") {
  AppRelease offered;
  offered.versionName = std::move(version);
  offered.buildNumber = build;
  return offered;
}

}  // namespace quorvel::testing
