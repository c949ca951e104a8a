#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace quorvel::host {

// Makes sure one copy of the till runs per user session and data folder. On Windows it is the
// session-local mutex "Local\Quorvel.Till.SingleInstance"; elsewhere a lock file in the per-user
// runtime folder, which the system takes back when the holding process dies, named for the user
// and the data folder: a second restaurant tried under another data folder runs beside the first.
class SingleInstanceGuard {
 public:
  enum class Claim { acquired, heldElsewhere, failed };

  // `folder` holds the lock file where no mutex exists; it is created when missing. `dataFolder`
  // is the folder the till keeps its data under.
  explicit SingleInstanceGuard(QString folder = defaultFolder(), QString dataFolder = defaultDataFolder());
  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // Takes the guard for the life of this object. A copy that holds it already is `heldElsewhere`
  // (on Windows also when access to the mutex is denied); a guard that can't be made is `failed`.
  Claim claim();

  // The name of the channel on which the holding copy listens for "activate".
  QString activationChannel() const;
  // The lock file where no mutex exists.
  QString lockFile() const;
  const QString& dataFolder() const { return dataFolder_; }

  static QString defaultFolder();
  // The folder that holds the till's data folder (XDG_DATA_HOME, or ~/.local/share).
  static QString defaultDataFolder();

 private:
  // Names this user's and this data folder's lock and channel.
  QString instanceName() const;

  QString folder_;
  QString dataFolder_;
  std::unique_ptr<QLockFile> lock_;
  void* mutex_ = nullptr;
};

}  // namespace quorvel::host
