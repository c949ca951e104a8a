#include "core/platform/clock.h"
#include "core/platform/device_id.h"
#include "core/platform/device_preferences.h"
#include "core/platform/folder_roots.h"
#include "support/temporary_folders.h"

#include <QDir>

#include <gmock/gmock.h>

using namespace quorvel;

TEST(DeviceId, ANewIdCarriesTheTimeAndEightRandomDigits) {
  ScopedVirtualClock clock(Instant::fromMillisSinceEpoch(0x18c0a1b2c3dLL));
  const std::string first = generateDeviceId();
  const std::string second = generateDeviceId();
  EXPECT_THAT(first, ::testing::MatchesRegex("device_18c0a1b2c3d[0-9a-f]{8}"));
  EXPECT_NE(first, second);  // same millisecond, different random digits
}

TEST(DeviceId, IsCreatedOnceAndKept) {
  quorvel::testing::TemporaryFolders roots;
  DevicePreferences preferences(QDir(roots.applicationSupport()).filePath("prefs.json"));
  const struct {
    const char* stored;  // nullptr: nothing stored
    bool replaced;
  } cases[] = {{nullptr, true}, {"", true}, {"   \t", true}, {"  device_abc  ", false}};
  for (const auto& c : cases) {
    if (c.stored) preferences.setString("print_station_device_id", c.stored);
    else preferences.remove("print_station_device_id");
    const std::string id = loadOrCreateDeviceId(preferences);
    if (c.replaced) EXPECT_THAT(id, ::testing::StartsWith("device_"));
    else EXPECT_EQ(id, c.stored);
    EXPECT_EQ(preferences.getString("print_station_device_id"), id);
    EXPECT_EQ(loadOrCreateDeviceId(preferences), id);
    // The store on disk says the same, so a restart keeps the id.
    EXPECT_EQ(DevicePreferences(preferences.filePath()).getString("print_station_device_id"), id);
  }
}
