/*
 * Decides from the platform alone whether the start may go on, and words the refusal when it may
 * not.
 */
#include "core/config/start_refusal.h"

namespace quorvel {

std::string FlavourMismatchRefusal::message() const {
  std::string text = "This Android app was built as no flavour but started with main_" + environmentName(environment) +
                     ". Build the flavour and the entry point together:\n";
  // Lists the pairing for both dev and prod, whichever environment was refused.
  for (AppEnvironment each : {AppEnvironment::dev, AppEnvironment::prod}) {
    text += "\nrun flavour " + environmentName(each) + " with main_" + environmentName(each);
  }
  return text;
}

StartDecision decideStart(RunPlatform platform) {
  if (platform == RunPlatform::android) return FlavourMismatchRefusal{AppEnvironment::prod};
  return StartAllowed{AppEnvironment::prod};
}

}  // namespace quorvel
