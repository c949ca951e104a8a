#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quorvel {

// One release offered by the update manifest.
struct AppRelease {
  std::string versionName;
  std::string minimumVersionName;  // carried in the manifest; nothing here reads it
  std::int64_t buildNumber = 0;
  std::int64_t minimumBuildNumber = 0;  // carried in the manifest; nothing here reads it
  std::string apkUrl;
  std::string apkSha256;  // lower-case hexadecimal
  std::int64_t apkSizeBytes = 0;
  std::string releaseNotes;
  bool operator==(const AppRelease&) const = default;
};

// Nothing known about updates: the first state, and on this desktop build the only one.
struct AppUpdateUnknown {
  bool operator==(const AppUpdateUnknown&) const = default;
};
struct AppUpdateAvailable {
  AppRelease release;
  bool operator==(const AppUpdateAvailable&) const = default;
};
struct AppUpdateRequired {
  AppRelease release;
  bool operator==(const AppUpdateRequired&) const = default;
};

using AppUpdateState = std::variant<AppUpdateUnknown, AppUpdateAvailable, AppUpdateRequired>;

inline constexpr AppUpdateUnknown appUpdateUnknown{};

}  // namespace quorvel
