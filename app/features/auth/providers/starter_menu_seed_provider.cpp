#include "features/auth/providers/starter_menu_seed_provider.h"

namespace quorvel {

// No seed: the bootstrap refuses to run without one.
const Provider<FirestoreBusinessBootstrap::MenuSeed> starterMenuSeedProvider{
    "starterMenuSeedProvider", [](Ref&) { return FirestoreBusinessBootstrap::MenuSeed(); }};

}  // namespace quorvel
