#pragma once

// The menu's starter menu for registrations (starterMenuSeedProvider); the app's container is made
// with it, so the accounts feature below the menu need not know it.

#include "core/providers/provider_override.h"

namespace quorvel {

ProviderOverride starterMenuSeedOfThisApp();

}  // namespace quorvel
