#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace quorvel::host {

// Makes sure one copy of the till runs per user session. On Windows it is the session-local
// mutex "Local\Quorvel.Till.SingleInstance"; elsewhere a lock file in the per-user runtime
// folder, which the system takes back when the holding process dies.
class SingleInstanceGuard {
 public:
  enum class Claim { acquired, heldElsewhere, failed };

  // `folder` holds the lock file where no mutex exists; it is created when missing.
  explicit SingleInstanceGuard(QString folder = defaultFolder());
  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // Takes the guard for the life of this object. A copy that holds it already is `heldElsewhere`
  // (on Windows also when access to the mutex is denied); a guard that can't be made is `failed`.
  Claim claim();

  // The name of the channel on which the holding copy listens for "activate".
  QString activationChannel() const;

  static QString defaultFolder();

 private:
  QString folder_;
  std::unique_ptr<QLockFile> lock_;
  void* mutex_ = nullptr;
};

}  // namespace quorvel::host
