#pragma once

#include "core/platform/app_environment.h"

#include <string>
#include <variant>

namespace quorvel {

// The platforms a build may run on; only android and windows take part in the start decision.
enum class RunPlatform { android, windows, web, linux };

struct StartAllowed {
  AppEnvironment environment;
};

// The one kind of refusal: an Android build started through the wrong entry point.
struct FlavourMismatchRefusal {
  AppEnvironment environment;
  std::string message() const;
};

using StartRefusal = FlavourMismatchRefusal;
using StartDecision = std::variant<StartAllowed, StartRefusal>;

// android is refused for prod (it needs its own flavour); every other platform may start prod.
StartDecision decideStart(RunPlatform platform);

}  // namespace quorvel
