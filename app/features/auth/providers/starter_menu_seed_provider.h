#pragma once

// The starter menu a registration writes with the new restaurant. The menu feature gives it to
// the app's container (starterMenuSeedOfThisApp), so the accounts need not know the menu; a
// container without it refuses the registration instead of leaving a restaurant with no menu.

#include "core/data/firestore/firestore_business_bootstrap.h"
#include "core/providers/provider.h"

namespace quorvel {

extern const Provider<FirestoreBusinessBootstrap::MenuSeed> starterMenuSeedProvider;

}  // namespace quorvel
