#pragma once

#include <QCoroTask>

#include <memory>

namespace quorvel {
class ProcessState;
}

namespace quorvel::cloud {

// This device's offline copy of cloud documents, cleared at sign-out so nothing of the
// previous user stays on the till. Cleared only while no listener runs (the provider container
// is gone by then).
class FirestoreOfflineCache {
 public:
  // Over the default app of `process` (none: nothing to clear).
  explicit FirestoreOfflineCache(std::shared_ptr<ProcessState> process = nullptr) : process_(std::move(process)) {}
  virtual ~FirestoreOfflineCache() = default;

  // Forgets every cached document of the default app's document client; nothing when no cloud
  // app is initialised. The client itself stays in use: the fresh container listens through it.
  virtual QCoro::Task<> clear();

 private:
  std::shared_ptr<ProcessState> process_;
};

}  // namespace quorvel::cloud
