/*
 * Clears the default app's cached documents and finishes without suspending; without a process or
 * an app it does nothing.
 */
#include "core/data/firebase/firestore_offline_cache.h"

#include "core/data/firebase/cloud_app_provider.h"
#include "core/providers/process_state.h"

namespace quorvel::cloud {

QCoro::Task<> FirestoreOfflineCache::clear() {
  if (!process_) co_return;
  if (auto app = process_->part<DefaultCloudApp>().current()) app->firestore()->clearCache();
  co_return;
}

}  // namespace quorvel::cloud
