#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// An operation this platform doesn't have.
class UnsupportedOperationError : public std::logic_error {
 public:
  explicit UnsupportedOperationError(const std::string& message) : std::logic_error(message) {}
};

// The platform's package installer. Packages are an Android matter: on this build every
// operation throws UnsupportedOperationError "APK install is Android-only." before reaching
// any platform code.
class AndroidApkInstaller {
 public:
  static constexpr const char* androidOnly = "APK install is Android-only.";

  bool canRequestInstalls() const;
  void openInstallPermissionSettings() const;
  void installApk(const std::string& path) const;
};

}  // namespace quorvel
