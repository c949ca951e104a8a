#include "single_instance_guard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quorvel::host {

SingleInstanceGuard::SingleInstanceGuard(QString folder, QString dataFolder)
    : folder_(std::move(folder)), dataFolder_(QDir::cleanPath(QDir(dataFolder).absolutePath())) {}

SingleInstanceGuard::~SingleInstanceGuard() {
  // The Windows mutex stays open for the life of the process on purpose: it is what the next
  // copy detects, and the system closes it when the process ends.
}

QString SingleInstanceGuard::defaultFolder() {
  // Without XDG_RUNTIME_DIR Qt makes a private /tmp/runtime-<user> folder.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstanceGuard::defaultDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

#ifdef _WIN32

SingleInstanceGuard::Claim SingleInstanceGuard::claim() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\Quorvel.Till.SingleInstance");
  const DWORD lastError = GetLastError();
  // Tested before the handle, so a second copy never shows the failure message.
  if (lastError == ERROR_ALREADY_EXISTS || lastError == ERROR_ACCESS_DENIED) {
    if (mutex) CloseHandle(mutex);
    return Claim::heldElsewhere;
  }
  if (!mutex) return Claim::failed;
  mutex_ = mutex;
  return Claim::acquired;
}

QString SingleInstanceGuard::lockFile() const { return QString(); }

QString SingleInstanceGuard::activationChannel() const {
  // A named pipe per user: another user's till on the same machine has its own.
  return QStringLiteral("Quorvel.Till.Activate.") + qEnvironmentVariable("USERNAME");
}

#else

QString SingleInstanceGuard::instanceName() const {
  const QByteArray folderHash = QCryptographicHash::hash(dataFolder_.toUtf8(), QCryptographicHash::Sha256).toHex();
  return QStringLiteral("quorvel-till-%1-%2").arg(::getuid()).arg(QString::fromLatin1(folderHash.left(16)));
}

QString SingleInstanceGuard::lockFile() const {
  return QDir(folder_).filePath(instanceName() + QStringLiteral(".lock"));
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim() {
  if (lock_) return Claim::acquired;
  if (folder_.isEmpty() || !QDir().mkpath(folder_)) return Claim::failed;
  auto lock = std::make_unique<QLockFile>(lockFile());
  // Never stale by age: only a lock whose process is gone (a crash) is taken over.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) {
    lock_ = std::move(lock);
    return Claim::acquired;
  }
  return lock->error() == QLockFile::LockFailedError ? Claim::heldElsewhere : Claim::failed;
}

QString SingleInstanceGuard::activationChannel() const {
  // A socket inside the per-user runtime folder, which only this user can reach.
  return QDir(folder_).filePath(instanceName() + QStringLiteral(".activate"));
}

#endif

}  // namespace quorvel::host
