#include "core/data/firebase/firestore_offline_cache.h"

#include "core/data/firebase/cloud_app_provider.h"

namespace quorvel::cloud {

QCoro::Task<> FirestoreOfflineCache::clear() {
  if (auto app = DefaultCloudApp::current()) app->firestore()->clearCache();
  co_return;
}

}  // namespace quorvel::cloud
