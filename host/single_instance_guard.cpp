#include "single_instance_guard.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvel::host {

SingleInstanceGuard::SingleInstanceGuard(QString folder) : folder_(std::move(folder)) {}

SingleInstanceGuard::~SingleInstanceGuard() {
  // The Windows mutex stays open for the life of the process on purpose: it is what the next
  // copy detects, and the system closes it when the process ends.
}

QString SingleInstanceGuard::defaultFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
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

QString SingleInstanceGuard::activationChannel() const {
  // A named pipe per user: another user's till on the same machine has its own.
  return QStringLiteral("Quorvel.Till.Activate.") + qEnvironmentVariable("USERNAME");
}

#else

SingleInstanceGuard::Claim SingleInstanceGuard::claim() {
  if (lock_) return Claim::acquired;
  if (folder_.isEmpty() || !QDir().mkpath(folder_)) return Claim::failed;
  auto lock = std::make_unique<QLockFile>(QDir(folder_).filePath(QStringLiteral("quorvel-till.lock")));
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
  return QDir(folder_).filePath(QStringLiteral("quorvel-till.activate"));
}

#endif

}  // namespace quorvel::host
