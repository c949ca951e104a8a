/*
 * Drives a FirestoreCrashSink against an in-memory backend under a virtual clock and checks what
 * ends up in the backend's documents or in the queue kept in the preferences. The fixture signs
 * one user in on a connected device and builds the sink over that device. A test then usually
 * binds the sink to a restaurant with setBusinessId, uploads errors and reads reports() or
 * sink->queue(). Taking the device offline sends reports to the queue, and advancing the clock
 * moves the rate limits without real waiting.
 */
#include "core/data/firebase/firestore_crash_sink.h"

#include "core/data/firebase/cloud_backend.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"
#include "core/platform/device_preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCoroTask>
#include <QTemporaryDir>

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// SetUp leaves the sink without a restaurant, so each test decides whether its reports go under a
// business or to the sign-up area. The business id used is the signed-in user's own uid.
class FirestoreCrashSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = cloud::CloudBackend::inMemory();
    app = backend->connectDevice();
    uid = testing::runTask(app->auth()->createUserWithEmailAndPassword("owner@example.com", "secret-pass-1")).uid;
    preferences = std::make_shared<DevicePreferences>(folder.filePath("prefs.json"));
    // Stored before loadContext runs, because the reports are expected to carry this id as their
    // deviceId.
    preferences->setString("print_station_device_id", "device_ab12");
    sink = makeSink(app);
    sink->loadContext();
  }

  // The callback holds its own shared_ptr to the device, so the device lives at least as long as
  // the callback. Sinks made here share one preferences object and therefore one queue. The
  // version pair appears in a report joined as "2.2.0+21".
  std::shared_ptr<FirestoreCrashSink> makeSink(std::shared_ptr<cloud::CloudApp> device) {
    return FirestoreCrashSink::create([device] { return device; }, preferences,
                                      [] { return std::pair<std::string, std::string>("2.2.0", "21"); });
  }

  // Runs the upload to its end, so its outcome can be checked on the very next line. The stack is
  // empty and the error is not fatal; a test that needs either calls sink->upload itself.
  void upload(const std::exception_ptr& error, const char* context) {
    testing::runTask(sink->upload(error, QString(), QString::fromUtf8(context), false));
  }
  // adminListTree goes below the direct children, so only paths exactly one segment longer than
  // the collection are kept. For "errorReports/<uid>/reports", which has three segments, a
  // report's path has four.
  std::vector<cloud::ResourcePath> stored(const std::string& collectionPath) {
    std::vector<cloud::ResourcePath> result;
    for (const auto& path : backend->documents()->adminListTree(cloud::ResourcePath::parse(collectionPath)))
      if (path.length() == cloud::ResourcePath::parse(collectionPath).length() + 1) result.push_back(path);
    return result;
  }
  std::vector<cloud::ResourcePath> reports() { return stored("errorReports/" + uid + "/reports"); }

  // Declared first, so the virtual clock is in place before anything else in the fixture and is
  // the last member to be destroyed.
  ScopedVirtualClock clock;
  QTemporaryDir folder;
  std::shared_ptr<cloud::CloudBackend> backend;
  std::shared_ptr<cloud::CloudApp> app;
  std::string uid;
  std::shared_ptr<DevicePreferences> preferences;
  std::shared_ptr<FirestoreCrashSink> sink;
};

std::exception_ptr error(const std::string& text) { return std::make_exception_ptr(std::runtime_error(text)); }

// One upload has to leave two documents that agree: the report, and the day's quota with a count
// of 1 and the report's id in lastReportId.
TEST_F(FirestoreCrashSinkTest, WritesTheReportAndTheDaysQuotaTogether) {
  sink->setBusinessId(uid);
  testing::runTask(sink->upload(error("Printer at 10.0.0.5 failed for jane@example.com"), QStringLiteral("st"),
                              QStringLiteral("auto-print claim"), true));
  const auto written = reports();
  ASSERT_EQ(written.size(), 1u);
  const auto report = *backend->documents()->adminRead(written[0]).data;
  EXPECT_EQ(report.at("context").asText(), "auto-print claim");
  EXPECT_EQ(report.at("fatal"), cloud::Value(true));
  EXPECT_EQ(report.at("platform").asText(), "windows");
  EXPECT_EQ(report.at("appVersion").asText(), "2.2.0+21");
  EXPECT_EQ(report.at("deviceId").asText(), "device_ab12");
  EXPECT_EQ(report.at("uid").asText(), uid);
  EXPECT_EQ(report.at("readByAdmin"), cloud::Value(false));
  EXPECT_TRUE(report.at("createdAt").isTimestamp());
  // The error text is scrubbed before it is stored, so the mail address must be gone from the
  // message.
  EXPECT_EQ(report.at("message").asText().find("jane@example.com"), std::string::npos);
  const std::string day = FirestoreCrashSink::errorReportDayKey(clock->now());
  EXPECT_EQ(report.at("quotaDay").asText(), day);
  const auto quota = backend->documents()->adminRead(cloud::ResourcePath::parse("errorReports/" + uid + "/reportQuota/" + day));
  ASSERT_TRUE(quota.data);
  EXPECT_EQ(quota.data->at("count"), cloud::Value(1));
  EXPECT_EQ(quota.data->at("lastReportId").asText(), written[0].lastSegment());
}

TEST_F(FirestoreCrashSinkTest, DropsRepeatsForTenMinutesAndFloodsForAnHour) {
  sink->setBusinessId(uid);
  for (int i = 0; i < 3; ++i) upload(error("same"), "menu items: stream");
  EXPECT_EQ(reports().size(), 1u);
  clock->advance(11min);
  upload(error("same"), "menu items: stream");
  EXPECT_EQ(reports().size(), 2u);

  // Two reports were accepted so far, at minutes 0 and 11. Eighteen of these nineteen bring the
  // hour's total to 20, and the last one is dropped.
  for (int i = 0; i < 19; ++i) upload(error("distinct " + std::to_string(i)), "flood");
  EXPECT_EQ(reports().size(), 20u);  // the 21st accepted within the hour is dropped
  clock->advance(50min);  // the first accepted report is now more than an hour old
  upload(error("one more"), "flood");
  EXPECT_EQ(reports().size(), 21u);
  // At minute 61 only the report from minute 0 had left the window, which freed one place. "one
  // more" took it, so the window is back at 20 and this one is dropped.
  upload(error("and another"), "flood");
  EXPECT_EQ(reports().size(), 21u);
}

TEST_F(FirestoreCrashSinkTest, CutsScrubbedFieldsToTheirLimits) {
  sink->setBusinessId(uid);
  // The temporary string lives until the end of this statement, and upload waits for its task, so
  // the pointer stays valid throughout. Both texts are well over their limits: 5000 characters
  // come back as 1900, and 300 as 190.
  upload(error(std::string(5000, 'x')), std::string(300, 'c').c_str());
  const auto report = *backend->documents()->adminRead(reports().at(0)).data;
  EXPECT_EQ(report.at("message").asText().size(), 1900u);
  EXPECT_EQ(report.at("context").asText().size(), 190u);
}

TEST_F(FirestoreCrashSinkTest, QueuesFailedWritesUpToTwentyAndFlushesThemLater) {
  sink->setBusinessId(uid);
  app->setOnline(false);
  for (int i = 0; i < 20; ++i) upload(error("offline " + std::to_string(i)), "device check-in");
  clock->advance(61min);  // past the hourly limit, so two more are accepted and queued
  for (int i = 20; i < 22; ++i) upload(error("offline " + std::to_string(i)), "device check-in");
  const auto queued = sink->queue();
  // Twenty-two reports were accepted offline, but the queue holds 20, so "offline 0" and "offline
  // 1" were pushed out.
  ASSERT_EQ(queued.size(), 20u);
  EXPECT_EQ(queued.front()["payload"]["message"], "offline 2");  // the oldest went first
  EXPECT_EQ(queued.front()["businessId"], uid);
  EXPECT_TRUE(reports().empty());

  app->setOnline(true);
  clock->advance(61min);  // the hourly limit counts the attempts made offline too
  testing::runTask(sink->flush());
  // Every queued entry arrives exactly once: 20 new reports, and nothing left behind to be sent
  // again.
  EXPECT_EQ(reports().size(), 20u);
  EXPECT_TRUE(sink->queue().empty());
}

TEST_F(FirestoreCrashSinkTest, FlushDropsUnusableEntriesAndRefusedOnes) {
  // Put straight into the preferences, where the sink looks for its queue. Of the four entries one
  // has no restaurant, one is not an object, and one names a restaurant this user may not write
  // to; only the last can be delivered.
  preferences->setJson(FirestoreCrashSink::kQueueKey,
                       nlohmann::ordered_json::array({
                           {{"businessId", ""}, {"payload", {{"message", "no restaurant"}}}},
                           "not an object",
                           {{"businessId", "someone-else"}, {"payload", {{"message", "refused"}}}},
                           {{"businessId", uid}, {"payload", {{"message", "kept"}, {"fatal", false}}}},
                       }));
  sink->setBusinessId(uid);  // a new restaurant starts a flush
  // The flush started by setBusinessId gives the test no task to wait for, so the event loop is
  // pumped until the queue is empty. The five-second limit is real time and keeps a stuck flush
  // from hanging the test.
  QElapsedTimer waited;
  waited.start();
  while (!sink->queue().empty() && waited.elapsed() < 5000) QCoreApplication::processEvents();
  // A refused entry must leave the queue as well; if it were put back like a failed write, the
  // queue would never empty.
  EXPECT_TRUE(sink->queue().empty());
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(backend->documents()->adminRead(reports()[0]).data->at("message").asText(), "kept");
}

TEST_F(FirestoreCrashSinkTest, AReportQueuedDuringAFlushIsKept) {
  preferences->setJson(FirestoreCrashSink::kQueueKey,
                       nlohmann::ordered_json::array({{{"businessId", uid}, {"payload", {{"message", "old"}}}}}));
  // A second sink on another device sharing the preferences, offline: its upload queues.
  auto other = backend->connectDevice();
  testing::runTask(other->auth()->signInWithEmailAndPassword("owner@example.com", "secret-pass-1"));
  other->setOnline(false);
  auto otherSink = makeSink(other);
  otherSink->setBusinessId(uid);

  // Started but not yet awaited, so the other sink adds its report while "old" is still being
  // sent. A flush that ended by writing back the list it had read at the start would lose the new
  // entry. This sink has no restaurant set; the entry names its own.
  auto flushing = sink->flush();
  testing::runTask(otherSink->upload(error("during the flush"), QString(), QStringLiteral("sign out"), false));
  testing::runTask(std::move(flushing));
  const auto queued = sink->queue();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]["payload"]["message"], "during the flush");
}

TEST_F(FirestoreCrashSinkTest, AWriteThatDoesNotSettleInThirtySecondsIsQueued) {
  sink->setBusinessId(uid);
  testing::runTask(sink->flush());
  auto uploading = sink->upload(error("slow"), QString(), QStringLiteral("ledger open"), false);
  // Nothing has run the event loop since the upload began, so the full thirty seconds pass first,
  // and exactly thirty are enough to give up.
  clock->advance(30s);  // before the network has answered
  testing::runTask(std::move(uploading));
  ASSERT_EQ(sink->queue().size(), 1u);
  EXPECT_EQ(sink->queue()[0]["payload"]["message"], "slow");
}

// No restaurant is set here, so reports go to signupErrorReports, with the day's quota kept per
// user. A sign-up report that fails offline is dropped, while a restaurant's would be queued.
TEST_F(FirestoreCrashSinkTest, SignUpReportsGoToTheirOwnAreaAndAreNeverQueued) {
  upload(error("registration failed"), "register");
  EXPECT_EQ(stored("signupErrorReports").size(), 1u);
  const std::string day = FirestoreCrashSink::errorReportDayKey(clock->now());
  EXPECT_TRUE(backend->documents()->adminRead(cloud::ResourcePath::parse("signupReportQuota/" + uid + "/days/" + day)).data);
  app->setOnline(false);
  upload(error("registration failed again"), "register");
  EXPECT_TRUE(sink->queue().empty());
}

// Signing out comes first, so a restaurant id alone must not be enough to send or queue a report.
TEST_F(FirestoreCrashSinkTest, NothingIsSentOrQueuedSignedOut) {
  testing::runTask(app->auth()->signOut());
  sink->setBusinessId(uid);
  upload(error("signed out"), "start-up");
  EXPECT_TRUE(reports().empty());
  EXPECT_TRUE(sink->queue().empty());
}

// The day's quota document is named by this key, so it must depend on the instant alone and not on
// the device's time zone.
TEST(ErrorReportDayKey, IsTheUtcDate) {
  // 23:30 on the 1st in a place two hours ahead of UTC is 21:30 UTC on the 1st; 00:30 there on
  // the 2nd is still the 1st in UTC.
  const Instant late = Instant::fromQDateTime(QDateTime(QDate(2026, 3, 1), QTime(21, 30), Qt::UTC));
  const Instant afterMidnightAhead = Instant::fromQDateTime(QDateTime(QDate(2026, 3, 1), QTime(22, 30), Qt::UTC));
  EXPECT_EQ(FirestoreCrashSink::errorReportDayKey(late), "2026-03-01");
  EXPECT_EQ(FirestoreCrashSink::errorReportDayKey(afterMidnightAhead), "2026-03-01");
  EXPECT_EQ(FirestoreCrashSink::errorReportDayKey(Instant::fromQDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC))),
            "2026-12-31");
}

}  // namespace
}  // namespace quorvel
