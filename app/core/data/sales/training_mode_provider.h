#pragma once

#include "core/providers/future_provider.h"
#include "core/providers/known.h"

namespace quorvel {

// Whether training mode is on: the newest training switch event of the real sales file says so;
// false while no restaurant is set. Follows the real repository, so a new restaurant or reopened
// files read it again.
extern const FutureProvider<bool> trainingModeProvider;

// The known flag; "Still loading. Try again." while it loads; its failure itself when failed.
inline bool requireTrainingMode(const AsyncValue<bool>& training) { return requireKnown(training); }

}  // namespace quorvel
