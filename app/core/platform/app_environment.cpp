/*
 * Names the environments and holds the one the process runs in, which can be set once and
 * afterwards only confirmed.
 */
#include "core/platform/app_environment.h"

#include "core/errors/exceptions.h"

namespace quorvel {

std::string environmentName(AppEnvironment environment) {
  switch (environment) {
    case AppEnvironment::dev:
      return "dev";
    case AppEnvironment::prod:
      return "prod";
  }
  return "prod";
}

bool isRelease(AppEnvironment environment) { return environment == AppEnvironment::prod; }

void RunningEnvironment::enter(AppEnvironment environment) {
  // After dev, entering dev again passes, while prod throws before the stored value is touched.
  if (environment_ && *environment_ != environment) {
    throw StateError("Already running in " + environmentName(*environment_) + ".");
  }
  environment_ = environment;
}

AppEnvironment RunningEnvironment::current() const {
  if (!environment_) throw StateError("No environment: Quorvel was not started through runQuorvel.");
  return *environment_;
}

}  // namespace quorvel
