/*
 * Each operation throws before doing anything, so callers must expect an exception rather than a
 * result; the path given to installApk is ignored.
 */
#include "core/update/android_apk_installer.h"

namespace quorvel {

bool AndroidApkInstaller::canRequestInstalls() const { throw UnsupportedOperationError(androidOnly); }

void AndroidApkInstaller::openInstallPermissionSettings() const { throw UnsupportedOperationError(androidOnly); }

void AndroidApkInstaller::installApk(const std::string&) const { throw UnsupportedOperationError(androidOnly); }

}  // namespace quorvel
