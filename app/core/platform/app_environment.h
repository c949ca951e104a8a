#pragma once

#include <optional>
#include <string>

namespace quorvel {

// The build environments, in order. The production build only ever enters `prod`.
enum class AppEnvironment { dev, prod };

std::string environmentName(AppEnvironment environment);
bool isRelease(AppEnvironment environment);

// The environment the process runs in, a part of the ProcessState: the start sequence enters it
// once. A process state not yet started (a test's fresh one) has none.
class RunningEnvironment {
 public:
  // Entering the one already running is harmless; another throws StateError "Already running in
  // <name>.".
  void enter(AppEnvironment environment);

  // StateError "No environment: Quorvel was not started through runQuorvel." before one was
  // entered.
  AppEnvironment current() const;

 private:
  std::optional<AppEnvironment> environment_;
};

}  // namespace quorvel
