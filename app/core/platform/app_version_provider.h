#pragma once

#include "core/providers/future_provider.h"
#include "core/providers/provider.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <string>

namespace quorvel {

// The running app's identity, as staff see it on the App card and the fleet check-in reports it.
struct AppVersion {
  std::string versionName;   // "2.2.0"
  std::int64_t buildNumber = 0;  // 21
  std::string packageName;   // "quorvel"

  // "v2.2.0 (21)"
  std::string label() const { return "v" + versionName + " (" + std::to_string(buildNumber) + ")"; }
  bool operator==(const AppVersion&) const = default;
};

// The running program's version block: product name, internal name and product version
// (version "+" build number).
struct PackageInfo {
  std::string productName;
  std::string internalName;
  std::string productVersion;
};

// Reads the running executable's version block on Windows; elsewhere the same values, compiled
// in from the one place the build keeps them.
PackageInfo readPackageInfo();

// Splits the product version at the first "+" into version and build number. Throws
// FormatException `build number "<text>" is not a number` when the build number isn't one
// (also when there is no "+").
AppVersion appVersionFrom(const PackageInfo& package);

// appVersionFrom(readPackageInfo()).
AppVersion readAppVersion();

using AppVersionReader = std::function<QCoro::Task<AppVersion>()>;

// Reads the running program's version block.
inline const Provider<AppVersionReader> appVersionReaderProvider{
    "appVersionReaderProvider", [](Ref&) {
      return AppVersionReader([]() -> QCoro::Task<AppVersion> { co_return readAppVersion(); });
    }};

// The AppVersion, read once per life of the provider; a failure stays as its error.
inline const FutureProvider<AppVersion> appVersionProvider{
    "appVersionProvider", [](Ref ref) -> QCoro::Task<AppVersion> {
      const AppVersionReader read = ref.watch(appVersionReaderProvider);
      co_return co_await read();
    }};

}  // namespace quorvel
