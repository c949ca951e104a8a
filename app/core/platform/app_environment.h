#pragma once

#include <string>

namespace quorvel {

// The build environments, in order. The production build only ever enters `prod`.
enum class AppEnvironment { dev, prod };

std::string environmentName(AppEnvironment environment);
bool isRelease(AppEnvironment environment);

// Sets the process-wide running environment once. Entering the one already running is harmless;
// another throws StateError "Already running in <name>.".
void enterEnvironment(AppEnvironment environment);

// The running environment; StateError "No environment: Quorvel was not started through
// runQuorvel." before one was entered.
AppEnvironment runningEnvironment();

namespace testing {
// Forgets the running environment for its life and then puts back the one that ran before
// (test programs run in `prod`, as the start sequence leaves the app).
class ScopedNoEnvironment {
 public:
  ScopedNoEnvironment();
  ~ScopedNoEnvironment();
  ScopedNoEnvironment(const ScopedNoEnvironment&) = delete;
  ScopedNoEnvironment& operator=(const ScopedNoEnvironment&) = delete;

 private:
  int saved_;  // -1: none
};
}  // namespace testing

}  // namespace quorvel
