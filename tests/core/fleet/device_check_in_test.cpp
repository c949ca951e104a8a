/*
 * Drives DeviceCheckIn with a fake cloud to check what it writes and when. FakeFleet supplies the
 * write, reader and report callbacks: a check-in reads the device id and version, writes one
 * document, and sends a failure to the report callback instead of throwing. The tests cover calls
 * that overlap, the six-hour schedule on a virtual clock, and the retry once the connection
 * returns.
 */
#include "core/fleet/device_check_in.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace quorvel;

namespace {

// The cloud side of check-ins: records each write, fails the ones it is told to, and may hold
// a write open until released.
struct FakeFleet {
  std::vector<std::pair<std::string, cloud::ValueMap>> writes;
  // One entry is used up per write, and an empty queue means success, so {true} fails the first
  // attempt and lets the next one through.
  std::deque<bool> failNext;
  std::vector<std::string> reports;
  bool hold = false;
  // Awaited only while hold is set.
  Completer<bool> release;

  // A static function with the fleet as a parameter, because a coroutine copies its parameters
  // into its own frame. A capturing lambda written as the coroutine would lose its captures if the
  // lambda went away during the wait.
  static QCoro::Task<> writeTask(FakeFleet* fleet, cloud::ResourcePath path, cloud::ValueMap document) {
    if (fleet->hold) co_await fleet->release.future();
    const bool fail = !fleet->failNext.empty() && fleet->failNext.front();
    // Taken off before the throw, or the same entry would fail every later attempt too.
    if (!fleet->failNext.empty()) fleet->failNext.pop_front();
    if (fail) throw CloudException("unavailable", "No internet connection. Check your network and try again.");
    // Reached only on success, so writes counts documents that landed and not attempts.
    fleet->writes.emplace_back(path.toString(), std::move(document));
  }
  // The callbacks keep a pointer to this object, so the fleet has to outlive the check-in made
  // from it.
  std::shared_ptr<DeviceCheckIn> make() {
    return DeviceCheckIn::create(
        "rest-1", "windows",
        [this](cloud::ResourcePath path, cloud::ValueMap document) { return writeTask(this, path, document); },
        []() -> QCoro::Task<std::string> { co_return "device-9"; },
        []() -> QCoro::Task<AppVersion> { co_return AppVersion{"2.2.0", 21, "quorvel"}; },
        [this](std::exception_ptr, const std::string& context) { reports.push_back(context); });
  }
};

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST(DeviceCheckIn, WritesExactlyTheFiveFieldsUnderTheRestaurantsDevices) {
  FakeFleet fleet;
  auto checkIn = fleet.make();
  QCoro::waitFor(checkIn->checkIn());
  ASSERT_EQ(fleet.writes.size(), 1u);
  EXPECT_EQ(fleet.writes[0].first, "businesses/rest-1/devices/device-9");
  // The time is the server's placeholder and not a clock value, which is why the whole document
  // can be compared for equality.
  const cloud::ValueMap expected{{"deviceId", "device-9"},
                                 {"appVersion", "2.2.0"},
                                 {"buildNumber", std::int64_t(21)},
                                 {"platform", "windows"},
                                 {"lastSeenAt", cloud::FieldValue::serverTimestamp()}};
  EXPECT_EQ(fleet.writes[0].second, expected);
  EXPECT_TRUE(fleet.writes[0].second.at("buildNumber").isInteger());
  EXPECT_TRUE(fleet.writes[0].second.at("appVersion").isText());
}

TEST(DeviceCheckIn, IdsThatArentPlainPathSegmentsAreRefused) {
  // Both ids become segments of the document's path: "a/b" would add a level, and ".." and "__x__"
  // are names the path doesn't accept. Each is tried in both places.
  for (const std::string bad : {"", "..", "a/b", "__x__"}) {
    EXPECT_THROW(deviceCheckInRef("rest-1", bad), CloudException) << bad;
    EXPECT_THROW(deviceCheckInRef(bad, "device-9"), CloudException) << bad;
  }
}

TEST(DeviceCheckIn, CallsWhileOneRunsShareItsWrite) {
  FakeFleet fleet;
  // Holding the write open keeps the first call running while the second arrives; otherwise it
  // might already have ended and the second would rightly write again.
  fleet.hold = true;
  auto checkIn = fleet.make();
  auto first = checkIn->checkIn();
  auto second = checkIn->checkIn();
  settle();
  fleet.release.complete(true);
  // Both tasks must finish although only one write was made, so the second caller isn't left
  // waiting.
  QCoro::waitFor(std::move(first));
  QCoro::waitFor(std::move(second));
  EXPECT_EQ(fleet.writes.size(), 1u);
}

TEST(DeviceCheckIn, ChecksInAtOnceThenEverySixHoursUntilStopped) {
  // Set up before the schedule starts, so that its timer runs on virtual time.
  ScopedVirtualClock clock;
  FakeFleet fleet;
  auto checkIn = fleet.make();
  checkIn->startSchedule();
  settle();
  EXPECT_EQ(fleet.writes.size(), 1u);
  // One second before the interval ends there must be no new write; the second added next
  // completes the six hours.
  clock->advance(6h - 1s);
  settle();
  EXPECT_EQ(fleet.writes.size(), 1u);
  clock->advance(1s);
  settle();
  EXPECT_EQ(fleet.writes.size(), 2u);
  clock->advance(6h);
  settle();
  EXPECT_EQ(fleet.writes.size(), 3u);
  checkIn->stop();
  // A day would hold four more intervals, so an unchanged count shows that the timer is really
  // gone.
  clock->advance(24h);
  settle();
  EXPECT_EQ(fleet.writes.size(), 3u);
}

TEST(DeviceCheckIn, AFailureIsReportedAndRetriedOnceWhenTheConnectionReturns) {
  FakeFleet fleet;
  fleet.failNext = {true};
  auto checkIn = fleet.make();
  QCoro::waitFor(checkIn->checkIn());  // completes normally
  EXPECT_TRUE(checkIn->lastFailed());
  EXPECT_EQ(fleet.reports, std::vector<std::string>{"device check-in"});
  EXPECT_TRUE(fleet.writes.empty());

  // Going offline must not start the retry. Since the queued failure is used up, a wrong attempt
  // here would succeed and show as a write.
  checkIn->connectionChanged(false);
  settle();
  EXPECT_TRUE(fleet.writes.empty());
  checkIn->connectionChanged(true);
  settle();
  EXPECT_EQ(fleet.writes.size(), 1u);
  EXPECT_FALSE(checkIn->lastFailed());
  checkIn->connectionChanged(true);  // online again after a success: nothing to do
  settle();
  EXPECT_EQ(fleet.writes.size(), 1u);
}

TEST(DeviceCheckIn, AFailingReaderTakesTheSameRoad) {
  FakeFleet fleet;
  // Built by hand and not with make(), since the version reader has to fail.
  auto checkIn = DeviceCheckIn::create(
      "rest-1", "windows",
      [&fleet](cloud::ResourcePath path, cloud::ValueMap document) { return FakeFleet::writeTask(&fleet, path, document); },
      []() -> QCoro::Task<std::string> { co_return "device-9"; },
      []() -> QCoro::Task<AppVersion> {
        throw FormatException("build number \"\" is not a number");
        // Never reached, but the co_return makes this lambda a coroutine. Without it the exception
        // would leave the call itself instead of being carried by the returned task.
        co_return AppVersion{};
      },
      [&fleet](std::exception_ptr, const std::string& context) { fleet.reports.push_back(context); });
  QCoro::waitFor(checkIn->checkIn());
  EXPECT_TRUE(checkIn->lastFailed());
  EXPECT_EQ(fleet.reports, std::vector<std::string>{"device check-in"});
  // The version is part of the document, so a reader that fails must stop the check-in before
  // anything is written.
  EXPECT_TRUE(fleet.writes.empty());
}
