#include "core/data/firebase/firestore_offline_cache.h"

#include "core/data/firebase/firebase_bootstrap.h"

namespace quorvel::cloud {

QCoro::Task<> FirestoreOfflineCache::clear() {
  if (auto app = FirebaseBootstrap::defaultApp()) app->firestore()->clearCache();
  co_return;
}

}  // namespace quorvel::cloud
