/*
 * Checks how the store hours, the closing of the business day and the right to use the till are
 * worked out. Settings, or a copy on the device until they are known, give the opening hours;
 * complete hours give the calendar; and the calendar, the open day and the clock decide whether a
 * cash out is not yet due, to be asked for or forced. Till access is decided separately, from the
 * restaurants that have sales records on the device. The inputs are replaced by overrides and time
 * is virtual, so the timers fire only when a test moves the clock.
 */
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/shifts/providers/opening_hours_provider.h"
#include "features/shifts/providers/till_access_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "core/providers/providers.h"
#include "features/shifts/providers/shifts_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using testing::CountingStoreHoursCache;

// Provider and stream updates can queue further events, so several passes are made.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The text must end in Z: without a zone, Qt reads an ISO time as local time and the results would
// depend on the machine.
Instant at(const char* isoTime) { return Instant::fromQDateTime(QDateTime::fromString(QString::fromLatin1(isoTime), Qt::ISODate)); }

// ---- Store hours: the device copy and openingHoursProvider ----

AsyncValue<MaybeBusinessSettings> settingsWith(std::optional<StoreHours> hours) {
  // Settings that are known to be absent, which is different from settings still loading: the
  // first gives missing hours, the second unknown ones.
  if (!hours) return AsyncValue<MaybeBusinessSettings>::data(std::nullopt);
  BusinessSettings settings;
  settings.storeHours = *hours;
  return AsyncValue<MaybeBusinessSettings>::data(settings);
}

// Turns the three outcomes into one text, so that a case can state its result, including the kept
// hours or the error, as a plain string.
std::string describe(const OpeningHours& hours) {
  if (const auto* known = std::get_if<OpeningHoursKnown>(&hours)) return "known " + known->hours.toJsonText();
  if (std::holds_alternative<OpeningHoursMissing>(hours)) return "missing";
  const auto& unknown = std::get<OpeningHoursUnknown>(hours);
  return unknown.error ? "unknown: " + unknown.error->message() : "unknown";
}

class OpeningHoursTest : public ::testing::Test {
 protected:
  OpeningHoursTest() : preferences_(std::make_shared<DevicePreferences>(folder_.filePath("prefs.json"))) {}

  // Uses a new container per call, so nothing is remembered between two reads except what the
  // cache wrote to the preferences. The hours are copied out before the container is disposed.
  OpeningHours read(const std::string& businessId, AsyncValue<MaybeBusinessSettings> settings) {
    ProviderContainer container({currentBusinessIdProvider.overrideWithValue(businessId),
                                 businessSettingsProvider.overrideWithValue(std::move(settings)),
                                 storeHoursCacheProvider.overrideWithValue(cache_)});
    OpeningHours hours = container.read(openingHoursProvider);
    container.dispose();
    return hours;
  }
  // Writes the copy directly under the key used for biz_1, past the cache, so that broken text can
  // be planted too.
  void keep(const std::string& text) { preferences_->setString("store_hours::biz_1", text); }

  // The order of these members matters: the preferences need the folder's path and the cache needs
  // the preferences.
  QTemporaryDir folder_;
  std::shared_ptr<DevicePreferences> preferences_;
  std::shared_ptr<CountingStoreHoursCache> cache_ = std::make_shared<CountingStoreHoursCache>(preferences_);
  testing::ScopedRecordingSink reports_;
};

TEST_F(OpeningHoursTest, SettingsWinOnceKnownAndTheCopyBridgesUntilThen) {
  const StoreHours complete = testing::tenToTenHours();
  // Day 1 runs from minute 600 to 1320, that is 10:00 to 22:00, while day 2 has no usable hours,
  // which makes the whole week incomplete.
  const StoreHours incomplete({{1, {600, 1320}}}, {2});
  const std::string completeText = complete.toJsonText();
  const auto loading = AsyncValue<MaybeBusinessSettings>::loading();
  const auto failed =
      AsyncValue<MaybeBusinessSettings>::error(std::make_exception_ptr(FriendlyMessageException("offline")));
  struct Case {
    const char* what;
    AsyncValue<MaybeBusinessSettings> settings;
    std::optional<std::string> copy;
    std::string expected;
  };
  // Known settings decide alone: incomplete or empty ones give missing even beside a complete
  // copy. While they are loading or have failed, a complete copy stands in, and an incomplete or
  // corrupt one counts as none. The result is then unknown and not missing, with the error added
  // if loading failed, so nobody is asked to set hours that may already exist.
  const Case cases[] = {
      {"known complete", settingsWith(complete), std::nullopt, "known " + completeText},
      {"known over an older copy", settingsWith(complete), StoreHours({{1, {0, 0}}}).toJsonText(),
       "known " + completeText},
      {"known incomplete, copy ignored", settingsWith(incomplete), completeText, "missing"},
      {"known empty", settingsWith(StoreHours()), completeText, "missing"},
      {"absent settings", settingsWith(std::nullopt), std::nullopt, "missing"},
      {"loading, complete copy", loading, completeText, "known " + completeText},
      {"loading, incomplete copy", loading, R"({"mon":{"open":600,"close":1320},"tue":{"open":"600","close":1320}})",
       "unknown"},
      {"loading, corrupt copy", loading, "{not json", "unknown"},
      {"loading, no copy", loading, std::nullopt, "unknown"},
      {"failed, complete copy", failed, completeText, "known " + completeText},
      {"failed, no copy", failed, std::nullopt, "unknown: offline"},
  };
  for (const Case& c : cases) {
    // A case with complete settings leaves a copy behind, which would otherwise turn a later case
    // without one into a known result.
    preferences_->remove("store_hours::biz_1");
    if (c.copy) keep(*c.copy);
    EXPECT_EQ(describe(read("biz_1", c.settings)), c.expected) << c.what;
  }
  // Only the corrupt copy is reported, as a failed read.
  EXPECT_EQ(std::count(reports_.contexts().begin(), reports_.contexts().end(), QStringLiteral("kept opening hours read")), 1);
}

TEST_F(OpeningHoursTest, KeepsKnownCompleteHoursOnTheDeviceWritingOnlyChanges) {
  const StoreHours hours = testing::tenToTenHours();
  read("biz_1", settingsWith(hours));
  EXPECT_EQ(preferences_->getString("store_hours::biz_1"), hours.toJsonText());

  // The same hours again: the file is not rewritten (a marker written past the store survives).
  QFile file(preferences_->filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  QByteArray marked = before;
  // Goes in just before the last brace, so the file stays valid JSON. The store does not know of
  // this entry, so if it wrote its own contents again the marker would be lost.
  marked.insert(marked.lastIndexOf('}'), ",\"marker\":true");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(marked);
  file.close();
  read("biz_1", settingsWith(hours));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("marker"));
  file.close();

  // Incomplete hours are never kept.
  read("biz_1", settingsWith(StoreHours({{1, {600, 1320}}}, {2})));
  EXPECT_EQ(preferences_->getString("store_hours::biz_1"), hours.toJsonText());
}

// The first read would store a copy and the second would look for one. Both are skipped, as a copy
// kept under an empty id would belong to no restaurant.
TEST_F(OpeningHoursTest, AnEmptyBusinessIdReadsAndWritesNoCopy) {
  read("", settingsWith(testing::tenToTenHours()));
  read("", AsyncValue<MaybeBusinessSettings>::loading());
  EXPECT_EQ(cache_->reads, 0);
  EXPECT_EQ(cache_->remembers, 0);
  EXPECT_TRUE(preferences_->keys().empty());
}

TEST_F(OpeningHoursTest, FollowsTheSettingsSoTheGateLeavesByItself) {
  auto settings = StreamController<MaybeBusinessSettings>::broadcast();
  ProviderContainer container({currentBusinessIdProvider.overrideWithValue(std::string("biz_1")),
                               businessSettingsProvider.overrideWith([settings](Ref) { return settings.stream(); }),
                               storeHoursCacheProvider.overrideWithValue(cache_)});
  std::vector<std::string> seen;
  // The last argument asks for a call with the present value at once. That is where the leading
  // unknown comes from, as there are no settings yet and no copy.
  auto watching = container.listen(
      openingHoursProvider, [&seen](const OpeningHours& hours) { seen.push_back(describe(hours)); }, true);
  // Two results follow without a new read: empty hours first give missing, then the complete ones
  // give known. This is how a screen waiting for store hours can go away by itself.
  settings.add(settingsWith(StoreHours()).value());
  settings.add(settingsWith(testing::tenToTenHours()).value());
  settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"unknown", "missing", "known " + testing::tenToTenHours().toJsonText()}));
  watching.close();
  container.dispose();
}

TEST_F(OpeningHoursTest, CalendarOnlyFromKnownHours) {
  ProviderContainer container({currentBusinessIdProvider.overrideWithValue(std::string("biz_1")),
                               businessSettingsProvider.overrideWithValue(settingsWith(StoreHours())),
                               storeHoursCacheProvider.overrideWithValue(cache_)});
  // Known but empty hours give no calendar, so code that needs a business day has to cope with its
  // absence.
  EXPECT_FALSE(container.read(businessCalendarProvider));
  container.dispose();
  // Overrides are fixed when a container is built, so the second half needs another one.
  ProviderContainer known({currentBusinessIdProvider.overrideWithValue(std::string("biz_1")),
                           businessSettingsProvider.overrideWithValue(settingsWith(testing::tenToTenHours())),
                           storeHoursCacheProvider.overrideWithValue(cache_)});
  const auto calendar = known.read(businessCalendarProvider);
  ASSERT_TRUE(calendar);
  EXPECT_EQ(calendar->hours(), testing::tenToTenHours());
  known.dispose();
}

// ---- BusinessToday in virtual time ----

class TestOpenDay : public Notifier<std::optional<std::string>> {
 public:
  // Starts with no day open; set() changes it while the container is running.
  std::optional<std::string> build(Ref&) override { return std::nullopt; }
  void set(std::optional<std::string> day) { setState(std::move(day)); }
};
const NotifierProvider<TestOpenDay> testOpenDayProvider{"testOpenDayProvider"};

class BusinessTodayTest : public ::testing::Test {
 protected:
  // The open day follows the test notifier, so open() makes the provider rebuild just as a real
  // cash in would. The listener is not called for the first value, so what it records starts with
  // the first change.
  BusinessTodayTest()
      : container_({businessCalendarProvider.overrideWithValue(testing::utcCalendar()),
                    openDayIdProvider.overrideWith([](Ref& ref) { return ref.watch(testOpenDayProvider); })}) {
    subscription_ = container_.listen(businessTodayProvider, [this](const BusinessToday& today) { seen_.push_back(today.cashOut()); });
  }
  ~BusinessTodayTest() override {
    subscription_.close();
    container_.dispose();
  }
  BusinessToday today() { return container_.read(businessTodayProvider); }
  void open(std::optional<std::string> day) { container_.read(testOpenDayProvider.notifier())->set(std::move(day)); }

  // Declared first, so that the virtual clock is in place before the container reads the time and
  // is removed after it. At 21:00 the 22:00 close is one hour away.
  ScopedVirtualClock clock_{at("2026-03-03T21:00:00Z")};  // a Tuesday
  ProviderContainer container_;
  ProviderSubscription subscription_;
  std::vector<CashOutDue> seen_;
};

TEST_F(BusinessTodayTest, ArmsOneTimerAtTheClosingThenTheNextOpeningThenNone) {
  EXPECT_EQ(clock_->pendingTimers(), 0) << "no timer without an open day";
  EXPECT_EQ(today().cashOut(), CashOutDue::notYet);
  // Opening the day arms a timer for its close, one hour ahead.
  open("2026-03-03");
  EXPECT_EQ(clock_->pendingTimers(), 1);
  EXPECT_EQ(today().cashOut(), CashOutDue::notYet);
  // One microsecond short of 22:00 nothing has changed, and one more reaches it exactly, so the
  // closing instant itself already counts as closed.
  clock_->advance(1h - 1us);
  EXPECT_EQ(today().cashOut(), CashOutDue::notYet) << "not before 22:00";
  clock_->advance(1us);
  EXPECT_EQ(today().now, at("2026-03-03T22:00:00Z"));
  EXPECT_EQ(today().cashOut(), CashOutDue::ask);
  EXPECT_EQ(clock_->pendingTimers(), 1);
  // 22:00 plus 12 hours is 10:00 on Wednesday, the next opening, from which the cash out is
  // forced. The timer armed at the close has fired and there is nothing left to wait for.
  clock_->advance(12h);
  EXPECT_EQ(today().now, at("2026-03-04T10:00:00Z"));
  EXPECT_EQ(today().cashOut(), CashOutDue::force);
  EXPECT_EQ(clock_->pendingTimers(), 0) << "both instants are past";
  // One entry for opening the day and one for each timer, so no listener was called in between.
  // The state before open() is not in the list.
  EXPECT_EQ(seen_, (std::vector<CashOutDue>{CashOutDue::notYet, CashOutDue::ask, CashOutDue::force}));
}

TEST_F(BusinessTodayTest, RecheckReadsTheClockAgainAfterAJump) {
  open("2026-03-03");
  clock_->jumpWallClock(2h);  // slept past the closing: no timer has fired
  // The result is kept from the last evaluation and not worked out on reading, so after a sleep it
  // stays old until someone calls recheck().
  EXPECT_EQ(today().cashOut(), CashOutDue::notYet);
  container_.read(businessTodayProvider.notifier())->recheck();
  EXPECT_EQ(today().cashOut(), CashOutDue::ask);
  // At 23:00 the remaining timer is the one for the 10:00 opening; the one armed for the close has
  // been replaced, not joined.
  EXPECT_EQ(clock_->pendingTimers(), 1);
  // From 23:00 this leads to 11:00 the next day, past the opening, so the second recheck forces
  // the cash out and arms nothing.
  clock_->jumpWallClock(12h);
  container_.read(businessTodayProvider.notifier())->recheck();
  EXPECT_EQ(today().cashOut(), CashOutDue::force);
  EXPECT_EQ(clock_->pendingTimers(), 0);
}

// A timer measures elapsed time, but the wall clock decides. Set back to 20:59:59, it shows
// 21:59:59 when the one hour timer fires, so the answer stays not yet and a new timer covers the
// last second.
TEST_F(BusinessTodayTest, AFireBeforeTheInstantOnTheWallClockArmsAgainForWhatIsLeft) {
  open("2026-03-03");
  clock_->jumpWallClock(-1s);  // the wall clock was set back a second
  clock_->advance(1h);
  EXPECT_EQ(today().cashOut(), CashOutDue::notYet) << "21:59:59 on the wall clock";
  EXPECT_EQ(clock_->pendingTimers(), 1);
  clock_->advance(1s);
  EXPECT_EQ(today().now, at("2026-03-03T22:00:00Z"));
  EXPECT_EQ(today().cashOut(), CashOutDue::ask);
}

TEST_F(BusinessTodayTest, LeavesNoTimerAfterTheDayClosesOrTheProviderGoes) {
  open("2026-03-03");
  open("2026-03-04");  // rebuilt: the old timer goes, one new one
  EXPECT_EQ(clock_->pendingTimers(), 1);
  open(std::nullopt);
  EXPECT_EQ(clock_->pendingTimers(), 0);
  open("2026-03-03");
  EXPECT_EQ(clock_->pendingTimers(), 1);
  // The destructor closes and disposes once more, so both have to tolerate being called twice.
  subscription_.close();
  container_.dispose();
  EXPECT_EQ(clock_->pendingTimers(), 0);
}

// The listener destroys the provider's container in the middle of the timer's own callback.
// Normally the close would arm a timer for the next opening; here none may follow, because nothing
// would be left to cancel it.
TEST_F(BusinessTodayTest, AListenerThatDisposesTheContainerWhenTheTimerFiresIsSafe) {
  open("2026-03-03");
  subscription_.close();
  // The subscription is held in a variable so that it is still listening when the clock reaches
  // 22:00.
  auto disposing = container_.listen(businessTodayProvider, [this](const BusinessToday&) { container_.dispose(); });
  clock_->advance(1h);
  EXPECT_TRUE(container_.isDisposed());
  EXPECT_EQ(clock_->pendingTimers(), 0);
}

// ---- Till access ----

TEST(TillAccess, DecidesFromTheDeviceCensus) {
  struct Case {
    const char* what;
    std::string businessId;
    std::optional<std::set<std::string>> census;  // none: the census throws
    std::string expected;
  };
  // The device is refused only when it holds another restaurant's records and none of this one's.
  // With both, either restaurant may use it. A failed census is its own result and not a refusal,
  // and without a restaurant the answer is waiting, whatever is on the device.
  const Case cases[] = {
      {"no records on the device", "biz_b", std::set<std::string>{}, "open"},
      {"only this restaurant's", "biz_b", std::set<std::string>{"biz_b"}, "open"},
      {"another restaurant's", "biz_b", std::set<std::string>{"biz_a"}, "another"},
      {"both restaurants'", "biz_b", std::set<std::string>{"biz_a", "biz_b"}, "open"},
      {"both, for the other", "biz_a", std::set<std::string>{"biz_a", "biz_b"}, "open"},
      {"census fails", "biz_b", std::nullopt, "failed: disk gone"},
      {"no restaurant", "", std::set<std::string>{"biz_a"}, "waiting"},
  };
  for (const Case& c : cases) {
    testing::ScopedRecordingSink reports;
    int censusRuns = 0;
    ProviderContainer container(
        {currentBusinessIdProvider.overrideWithValue(c.businessId),
         deviceLedgerCensusProvider.overrideWithValue(DeviceLedgerCensus([&censusRuns, census = c.census] {
           ++censusRuns;
           if (!census) throw std::runtime_error("disk gone");
           return *census;
         }))});
    // The census result arrives later, so the provider is kept listened to while the events run.
    auto keep = container.listen(tillAccessProvider, [](const TillAccess&) {});
    settle();
    const TillAccess access = container.read(tillAccessProvider);
    // Stays empty if no alternative matches, which fails the comparison below.
    std::string got;
    if (std::holds_alternative<TillOpen>(access)) got = "open";
    if (std::holds_alternative<TillWaiting>(access)) got = "waiting";
    if (std::holds_alternative<TillOnAnotherRestaurantsDevice>(access)) got = "another";
    if (const auto* failed = std::get_if<TillCheckFailed>(&access)) got = "failed: " + failed->error.message();
    EXPECT_EQ(got, c.expected) << c.what;
    // One census is enough for a decision, and with no restaurant chosen the device's records are
    // not looked at.
    EXPECT_EQ(censusRuns, c.businessId.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(reports.contexts().size(), c.census ? 0u : 1u) << c.what;
    if (!c.census) EXPECT_EQ(reports.contexts().front(), QStringLiteral("device restaurant check"));
    // The device check itself answers no for an empty id instead of staying in loading; it is the
    // till access that turns the empty id into waiting.
    if (c.businessId.empty()) EXPECT_EQ(container.read(deviceSetUpForAnotherRestaurantProvider).value(), false);
    keep.close();
    container.dispose();
  }
}

// No text means that the till may be used. Waiting and a foreign device are told to the user,
// while a failed check throws its original error again, so that it is handled as a failure and not
// as a refusal.
TEST(TillAccess, RefusalTexts) {
  EXPECT_EQ(tillRefusal(TillOpen{}), std::nullopt);
  EXPECT_EQ(tillRefusal(TillWaiting{}), std::optional<std::string>("Still loading. Try again."));
  EXPECT_EQ(tillRefusal(TillOnAnotherRestaurantsDevice{}),
            std::optional<std::string>("This device is set up for another restaurant."));
  const TillCheckFailed failed{CaughtError::of(std::runtime_error("disk gone"))};
  // EXPECT_THROW looks at the type alone, so the inner catch compares the text and then throws the
  // same exception on.
  EXPECT_THROW(
      {
        try {
          tillRefusal(failed);
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "disk gone");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(decideTillAccess("biz", AsyncValue<bool>::loading()), TillAccess(TillWaiting{}));
}

TEST(TillAccess, ARetryRunsTheCensusAgain) {
  int censusRuns = 0;
  ProviderContainer container({currentBusinessIdProvider.overrideWithValue(std::string("biz_b")),
                               deviceLedgerCensusProvider.overrideWithValue(DeviceLedgerCensus([&censusRuns] {
                                 // The first census finds another restaurant's records and later
                                 // ones find none, so the answer shows which census it rests on.
                                 return ++censusRuns == 1 ? std::set<std::string>{"biz_a"} : std::set<std::string>{};
                               }))});
  auto keep = container.listen(tillAccessProvider, [](const TillAccess&) {});
  settle();
  EXPECT_TRUE(std::holds_alternative<TillOnAnotherRestaurantsDevice>(container.read(tillAccessProvider)));
  container.read(tillAccessProvider.notifier())->recheck();
  settle();
  EXPECT_EQ(censusRuns, 1) << "a recheck decides again without a new census";
  // This is the call that throws the earlier census away. The records are gone by the second run,
  // so the till opens without a new container.
  retryDeviceCheck(container);
  settle();
  EXPECT_EQ(censusRuns, 2);
  EXPECT_TRUE(std::holds_alternative<TillOpen>(container.read(tillAccessProvider)));
  keep.close();
  container.dispose();
}

}  // namespace
}  // namespace quorvel
