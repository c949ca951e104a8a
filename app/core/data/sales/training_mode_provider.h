#pragma once

#include "core/providers/future_provider.h"

namespace quorvel {

// Whether training mode is on: the newest training switch event of the real sales file says so;
// false while no restaurant is set. Follows the real repository, so a new restaurant or reopened
// files read it again.
extern const FutureProvider<bool> trainingModeProvider;

}  // namespace quorvel
