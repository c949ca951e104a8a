#include "core/errors/device_log_capture.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/health/device_health_provider.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using namespace quorvel;

namespace {

constexpr std::int64_t MiB = 1024 * 1024;

// Free byte counts handed out one per check; nullopt stands for a refused query.
struct ScriptedDisk {
  std::deque<std::optional<std::int64_t>> answers;
  std::int64_t next() {
    auto answer = answers.front();
    if (answers.size() > 1) answers.pop_front();
    if (!answer) throw StateError("GetDiskFreeSpaceExW refused the sales folder");
    return *answer;
  }
};

}  // namespace

TEST(DeviceStorage, ChecksAtOnceThenEveryFifteenMinutesWithTheLevelThresholds) {
  ScopedVirtualClock clock;
  auto disk = std::make_shared<ScriptedDisk>();
  disk->answers = {600 * MiB, 100 * MiB, 100 * MiB - 1, 500 * MiB};
  ProviderContainer container({freeSpaceReaderProvider.overrideWithValue([disk] { return disk->next(); })});
  std::vector<StorageLevel> seen;
  auto subscription = container.listen(deviceStorageProvider, [&](const AsyncValue<StorageLevel>& next) {
    if (next.hasValue()) seen.push_back(next.value());
  }, /*fireImmediately=*/true);
  EXPECT_EQ(seen, std::vector<StorageLevel>{StorageLevel::ok});
  clock->advance(899s);
  EXPECT_EQ(seen.size(), 1u);
  clock->advance(1s);
  clock->advance(900s);
  clock->advance(900s);
  EXPECT_EQ(seen, (std::vector<StorageLevel>{StorageLevel::ok, StorageLevel::low, StorageLevel::critical,
                                             StorageLevel::ok}));
  container.dispose();
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST(DeviceStorage, OnlyTheFirstFailedCheckIsReportedAndAddsNoLevel) {
  ScopedVirtualClock clock;
  quorvel::testing::DeviceLogCapture deviceLog;
  auto disk = std::make_shared<ScriptedDisk>();
  disk->answers = {std::nullopt, std::nullopt, 50 * MiB};
  ProviderContainer container({freeSpaceReaderProvider.overrideWithValue([disk] { return disk->next(); })});
  std::vector<StorageLevel> seen;
  auto subscription = container.listen(deviceStorageProvider, [&](const AsyncValue<StorageLevel>& next) {
    if (next.hasValue()) seen.push_back(next.value());
  }, /*fireImmediately=*/true);
  clock->advance(900s);
  clock->advance(900s);
  EXPECT_EQ(seen, std::vector<StorageLevel>{StorageLevel::critical});
  ASSERT_EQ(deviceLog.lines.size(), 1);
  EXPECT_TRUE(deviceLog.lines.first().startsWith(QStringLiteral("ERROR [device storage check]: ")));
  EXPECT_TRUE(deviceLog.lines.first().contains(QStringLiteral("GetDiskFreeSpaceExW refused the sales folder")));
}
