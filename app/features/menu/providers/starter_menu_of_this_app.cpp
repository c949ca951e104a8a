/*
 * Supplies seedStarterMenu, wrapped as the bootstrap's MenuSeed, as the override value of
 * starterMenuSeedProvider for a container.
 */
#include "features/menu/providers/starter_menu_of_this_app.h"

#include "features/auth/providers/starter_menu_seed_provider.h"
#include "features/menu/data/starter_menu_seed.h"

namespace quorvel {

ProviderOverride starterMenuSeedOfThisApp() {
  return starterMenuSeedProvider.overrideWithValue(FirestoreBusinessBootstrap::MenuSeed(&seedStarterMenu));
}

}  // namespace quorvel
