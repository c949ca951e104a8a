/*
 * Checks how the product version text is split into a version name and a build number, how bad
 * build numbers are refused, and that the running program reports the values it was built with.
 */
#include "core/platform/app_version_provider.h"

#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <vector>

using quorvel::AppVersion;
using quorvel::appVersionFrom;
using quorvel::FormatException;
using quorvel::PackageInfo;

TEST(AppVersion, SplitsTheProductVersionAtThePlus) {
  const AppVersion version = appVersionFrom({"Quorvel", "quorvel", "2.2.0+21"});
  EXPECT_EQ(version, (AppVersion{"2.2.0", 21, "quorvel"}));
  EXPECT_EQ(version.label(), "v2.2.0 (21)");
  EXPECT_EQ("Quorvel " + version.label(), "Quorvel v2.2.0 (21)");
}

TEST(AppVersion, ABuildNumberThatIsNotANumberIsAFormatError) {
  struct Case {
    std::string productVersion;
    std::string message;
  };
  // Everything after the first plus counts as the build number, so "2.2.0+21+3" yields "21+3" and
  // is refused whole, not cut to 21. The 20-digit case is more than a 64-bit integer can hold and
  // must give the same error instead of a wrapped number.
  const std::vector<Case> cases = {
      {"2.2.0", "build number \"\" is not a number"},  // no "+" at all
      {"2.2.0+", "build number \"\" is not a number"},
      {"2.2.0+abc", "build number \"abc\" is not a number"},
      {"2.2.0+21b", "build number \"21b\" is not a number"},
      {"2.2.0+21+3", "build number \"21+3\" is not a number"},
      {"2.2.0+99999999999999999999", "build number \"99999999999999999999\" is not a number"},
      {"", "build number \"\" is not a number"},  // no version block at all
  };
  for (const Case& c : cases) {
    try {
      appVersionFrom({"Quorvel", "quorvel", c.productVersion});
      ADD_FAILURE() << "accepted " << c.productVersion;
    } catch (const FormatException& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(AppVersion, TheRunningProgramReportsTheBuildsVersion) {
  EXPECT_EQ(quorvel::readAppVersion(), (AppVersion{QUORVEL_VERSION, std::stoll(QUORVEL_BUILD_NUMBER), "quorvel"}));
  EXPECT_EQ(quorvel::readPackageInfo().productName, "Quorvel");
}
