#pragma once

// The program's version block. The values come from the one place in CMake that holds the
// version; on Windows the same values fill the executable's resource.
namespace quorvel::host {

struct VersionBlock {
  const char* productName;
  const char* internalName;
  const char* productVersion;  // version "+" build number; the app splits it at "+"
};

inline constexpr VersionBlock versionBlock{"Quorvel", "quorvel", QUORVEL_VERSION "+" QUORVEL_BUILD_NUMBER};

}  // namespace quorvel::host
