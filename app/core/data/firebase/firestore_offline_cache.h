#pragma once

#include <QCoroTask>

namespace quorvel::cloud {

// This device's offline copy of cloud documents, cleared at sign-out so nothing of the
// previous user stays on the till. Cleared only while no listener runs (the provider container
// is gone by then).
class FirestoreOfflineCache {
 public:
  virtual ~FirestoreOfflineCache() = default;

  // Forgets every cached document of the default app's document client; nothing when no cloud
  // app is initialised. The client itself stays in use: the fresh container listens through it.
  virtual QCoro::Task<> clear();
};

}  // namespace quorvel::cloud
