/*
 * Checks how a business calendar turns instants into business days and days into instants, mostly
 * at the moments where the answer changes. The main test is a table: each row names an operation,
 * answer() runs it on a calendar built from the row's hours and zone, and the result is compared
 * as text. FakeZone supplies offset changes at known instants, so those rows don't depend on the
 * machine's time zone data; the last test puts some of the same questions to a real zone. Weekdays
 * run from 1, Monday, to 7, Sunday, and opening periods are in minutes after midnight.
 */
#include "features/shifts/models/business_calendar.h"

#include "core/errors/exceptions.h"
#include "features/shifts/models/day_id.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// The texts end in Z, which makes them UTC. Without it Qt would read them as the machine's local
// time.
Instant at(const char* isoTime) { return Instant::fromQDateTime(QDateTime::fromString(QString::fromLatin1(isoTime), Qt::ISODate)); }

// A zone with fixed offset changes, counting how often it is asked.
class FakeZone final : public WallClockZone {
 public:
  // The offset holds from `from` itself onwards, until a later change replaces it.
  struct Change {
    Instant from;
    std::chrono::seconds offset;
  };
  explicit FakeZone(std::chrono::seconds initial, std::vector<Change> changes = {})
      : initial_(initial), changes_(std::move(changes)) {}
  std::chrono::seconds offsetAt(Instant instant) const override {
    ++queries;
    auto offset = initial_;
    // The last change that has begun wins, so the list must be in ascending order. With
    // springZone(), 00:59:59Z still gives 0 and 01:00:00Z gives 3600 seconds.
    for (const auto& change : changes_)
      if (instant >= change.from) offset = change.offset;
    return offset;
  }
  // Mutable because offsetAt() is const and still has to count.
  mutable int queries = 0;

 private:
  std::chrono::seconds initial_;
  std::vector<Change> changes_;
};

// UTC+0 all year; UTC+0 to UTC+1 at 01:00 UTC on 29 March; UTC+1 to UTC+0 at 01:00 UTC on 25 October.
std::shared_ptr<FakeZone> utcZone() { return std::make_shared<FakeZone>(0s); }
// The local clock jumps from 01:00 to 02:00, so minutes 60 to 119 of that day don't exist.
std::shared_ptr<FakeZone> springZone() {
  return std::make_shared<FakeZone>(0s, std::vector<FakeZone::Change>{{at("2026-03-29T01:00:00Z"), 3600s}});
}
// The local clock goes from 02:00 back to 01:00, so minutes 60 to 119 come twice: from 00:00Z and
// again from 01:00Z.
std::shared_ptr<FakeZone> autumnZone() {
  return std::make_shared<FakeZone>(3600s, std::vector<FakeZone::Change>{{at("2026-10-25T01:00:00Z"), 0s}});
}

StoreHours everyDay(int open, int close, std::map<int, OpeningPeriod> overrides = {}, std::set<int> closed = {}) {
  std::map<int, OpeningPeriod> periods;
  for (int weekday = 1; weekday <= 7; ++weekday) {
    // A closed weekday is simply left out of the map. This comes before the lookup, so being
    // closed wins over an override for the same day.
    if (closed.contains(weekday)) continue;
    auto found = overrides.find(weekday);
    periods[weekday] = found != overrides.end() ? found->second : OpeningPeriod{open, close};
  }
  return StoreHours(periods);
}

// Open from 600, which is 10:00, to 1320, which is 22:00.
const StoreHours kTenToTen = everyDay(600, 1320);
// A close smaller than the open falls on the next day: Friday runs from 18:00 to Saturday 02:00.
const StoreHours kFridayLate = everyDay(600, 1320, {{5, {1080, 120}}});
const StoreHours kSundayClosed = everyDay(600, 1320, {}, {7});
// Equal open and close mean 24 hours: each day runs from 10:00 to 10:00 the next day.
const StoreHours kAllDay = everyDay(600, 600);
const StoreHours kMondayOnly = StoreHours({{1, {600, 1320}}});
// Saturday closes at minute 90, 01:30 on Sunday. Both clock changes fall on a Sunday, so this
// close lands in the spring gap or in the autumn overlap.
const StoreHours kSaturdayLate = everyDay(600, 1320, {{6, {1080, 90}}});

std::string dueName(CashOutDue due) {
  switch (due) {
    case CashOutDue::notYet:
      return "notYet";
    case CashOutDue::ask:
      return "ask";
    case CashOutDue::force:
      return "force";
  }
  return "?";
}

// One operation of the calendar as text: day ids as they are, instants as ledger times.
std::string answer(const BusinessCalendar& calendar, const std::string& op, const std::string& a,
                   const std::string& b) {
  // `b` matters to two operations only: the current time for "cash-out" and the minute of the day
  // for "instant-at". Other rows leave it empty.
  if (op == "new-day") return calendar.newDayAt(at(a.c_str()));
  if (op == "closing") return calendar.closingOf(a).toLedgerText();
  if (op == "next-opening") return calendar.nextOpeningAfter(a).toLedgerText();
  if (op == "cash-out") return dueName(calendar.cashOutDue(a, at(b.c_str())));
  if (op == "day-before") return calendar.serviceDayBefore(a).value_or("none");
  if (op == "day-after") return calendar.serviceDayAfter(a);
  if (op == "instant-at") return calendar.zone().instantAt(readDayId(a), std::stoi(b)).toLedgerText();
  ADD_FAILURE() << "unknown operation " << op;
  return {};
}

TEST(BusinessCalendar, AnswersEveryOperationAcrossHoursAndZones) {
  struct Case {
    const char* what;
    // A reference, so a row must name hours that outlive the table, as the constants above do.
    const StoreHours& hours;
    std::shared_ptr<FakeZone> zone;
    std::string op, a, b, expected;
  };
  // In the spring rows, minute 90 is 01:30, which the clock skips, so the answer is the change
  // itself, 01:00Z; minute 180 is 03:00 at UTC+1, so 02:00Z. In autumn 01:30 comes at 00:30Z and
  // 01:30Z, and the later one counts. Cash-out goes from `notYet` to `ask` at closing and to
  // `force` at the next opening; with 24 hours these two coincide, so `force` comes at once.
  const Case cases[] = {
      // 2026-03-03 is a Tuesday.
      {"before opening: today", kTenToTen, utcZone(), "new-day", "2026-03-03T09:00:00Z", "", "2026-03-03"},
      {"open: today", kTenToTen, utcZone(), "new-day", "2026-03-03T12:00:00Z", "", "2026-03-03"},
      {"at closing (exclusive): next day", kTenToTen, utcZone(), "new-day", "2026-03-03T22:00:00Z", "", "2026-03-04"},
      {"after closing: next day", kTenToTen, utcZone(), "new-day", "2026-03-03T23:30:00Z", "", "2026-03-04"},
      {"past midnight: the day it opened", kFridayLate, utcZone(), "new-day", "2026-03-07T01:30:00Z", "",
       "2026-03-06"},
      {"late Friday closes Saturday 02:00", kFridayLate, utcZone(), "closing", "2026-03-06", "",
       "2026-03-07T02:00:00.000000Z"},
      {"after the late close: Saturday", kFridayLate, utcZone(), "new-day", "2026-03-07T02:30:00Z", "", "2026-03-07"},
      {"closed Sunday: Sunday", kSundayClosed, utcZone(), "new-day", "2026-03-08T12:00:00Z", "", "2026-03-08"},
      {"closed Sunday closes at midnight", kSundayClosed, utcZone(), "closing", "2026-03-08", "",
       "2026-03-09T00:00:00.000000Z"},
      {"after Saturday: Monday's opening", kSundayClosed, utcZone(), "next-opening", "2026-03-07", "",
       "2026-03-09T10:00:00.000000Z"},
      {"Saturday night before a closed Sunday: Monday", kSundayClosed, utcZone(), "new-day", "2026-03-07T23:00:00Z",
       "", "2026-03-09"},
      {"24 hours: yesterday's still runs", kAllDay, utcZone(), "new-day", "2026-03-03T09:59:59Z", "", "2026-03-02"},
      {"24 hours: today's has begun", kAllDay, utcZone(), "new-day", "2026-03-03T10:00:00Z", "", "2026-03-03"},
      {"24 hours: a day closes at the next opening", kAllDay, utcZone(), "closing", "2026-03-03", "",
       "2026-03-04T10:00:00.000000Z"},
      {"cash out before closing", kTenToTen, utcZone(), "cash-out", "2026-03-03", "2026-03-03T21:59:00Z", "notYet"},
      {"cash out at closing", kTenToTen, utcZone(), "cash-out", "2026-03-03", "2026-03-03T22:00:00Z", "ask"},
      {"cash out overnight", kTenToTen, utcZone(), "cash-out", "2026-03-03", "2026-03-04T09:59:00Z", "ask"},
      {"cash out at the next opening", kTenToTen, utcZone(), "cash-out", "2026-03-03", "2026-03-04T10:00:00Z",
       "force"},
      {"24 hours: closing and next opening coincide", kAllDay, utcZone(), "cash-out", "2026-03-03",
       "2026-03-04T10:00:00Z", "force"},
      {"only Monday: a week back", kMondayOnly, utcZone(), "day-before", "2026-03-09", "", "2026-03-02"},
      {"only Monday: the day before Tuesday", kMondayOnly, utcZone(), "day-before", "2026-03-10", "", "2026-03-09"},
      {"only Monday: a week on", kMondayOnly, utcZone(), "day-after", "2026-03-02", "", "2026-03-09"},
      {"next service day", kSundayClosed, utcZone(), "day-after", "2026-03-07", "", "2026-03-09"},
      {"spring gap: the change instant", kTenToTen, springZone(), "instant-at", "2026-03-29", "90",
       "2026-03-29T01:00:00.000000Z"},
      {"after the spring change", kTenToTen, springZone(), "instant-at", "2026-03-29", "180",
       "2026-03-29T02:00:00.000000Z"},
      {"autumn overlap: the second occurrence", kTenToTen, autumnZone(), "instant-at", "2026-10-25", "90",
       "2026-10-25T01:30:00.000000Z"},
      {"before the autumn change", kTenToTen, autumnZone(), "instant-at", "2026-10-25", "30",
       "2026-10-24T23:30:00.000000Z"},
      {"late day closing in the spring gap", kSaturdayLate, springZone(), "closing", "2026-03-28", "",
       "2026-03-29T01:00:00.000000Z"},
      {"late day closing in the autumn overlap", kSaturdayLate, autumnZone(), "closing", "2026-10-24", "",
       "2026-10-25T01:30:00.000000Z"},
      {"in the gap's day, still Saturday's", kSaturdayLate, springZone(), "new-day", "2026-03-29T00:59:59Z", "",
       "2026-03-28"},
      {"the gap's close is exclusive", kSaturdayLate, springZone(), "new-day", "2026-03-29T01:00:00Z", "",
       "2026-03-29"},
      {"a day id with a time reads as its date", kTenToTen, utcZone(), "closing", "2026-03-03T08:00:00Z", "",
       "2026-03-03T22:00:00.000000Z"},
  };
  for (const Case& c : cases) {
    const BusinessCalendar calendar(c.hours, c.zone);
    EXPECT_EQ(answer(calendar, c.op, c.a, c.b), c.expected) << c.what;
  }
}

TEST(BusinessCalendar, SettlesASpringGapInFewZoneQueries) {
  auto zone = springZone();
  EXPECT_EQ(zone->instantAt(QDate(2026, 3, 29), 90), at("2026-03-29T01:00:00Z"));
  // The zone is new and has served one instantAt() call, so the count is that call's own cost. The
  // limit rules out stepping through the gap second by second.
  EXPECT_LE(zone->queries, 40);
}

TEST(BusinessCalendar, RefusesDayIdsThatAreNoDate) {
  const BusinessCalendar calendar(kTenToTen, utcZone());
  // Two of these have the right shape but name no real day, 30 February and month 13. The last
  // starts with a valid date, but its hour is impossible, whereas the table above accepts an id
  // with a valid time.
  for (const std::string bad : {"tuesday", "", "2026-02-30", "2026-13-01", "03/03/2026", "2026-03-03 25:00"}) {
    // "new-day" is left out because it takes an instant, not a day id.
    for (const std::string op : {"closing", "next-opening", "cash-out", "day-before", "day-after"}) {
      try {
        answer(calendar, op, bad, "2026-03-03T12:00:00Z");
        ADD_FAILURE() << op << " took " << bad;
      } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "not a YYYY-MM-DD day") << op << " " << bad;
      }
    }
  }
}

TEST(BusinessCalendar, IsBuiltOnlyFromCompleteHours) {
  // Hours with no days at all, and hours whose second argument is {2}. The Monday period alone is
  // accepted, as `kMondayOnly` shows, so it is that second argument that makes them incomplete.
  for (const StoreHours& hours : {StoreHours(), StoreHours({{1, {600, 1320}}}, {2})}) {
    try {
      BusinessCalendar calendar(hours, utcZone());
      ADD_FAILURE() << "built from incomplete hours";
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "a business calendar needs complete store hours");
    }
  }
}

TEST(LocalWallClockZone, ReadsANamedZonesChanges) {
  const QTimeZone london("Europe/London");
  // Without zone data on the machine the test is skipped, not failed.
  if (!london.isValid()) GTEST_SKIP() << "no time zone data";
  const LocalWallClockZone zone(london);
  EXPECT_EQ(zone.offsetAt(at("2026-03-29T00:59:59Z")), 0s);
  EXPECT_EQ(zone.offsetAt(at("2026-03-29T01:00:00Z")), 3600s);
  // The same gap and overlap answers as the table expects from the fake zones, now from real zone
  // data.
  EXPECT_EQ(zone.instantAt(QDate(2026, 3, 29), 90), at("2026-03-29T01:00:00Z"));
  EXPECT_EQ(zone.instantAt(QDate(2026, 10, 25), 90), at("2026-10-25T01:30:00Z"));
  // London is at UTC+1 in June, so 23:30Z on the 30th is already 00:30 on 1 July there.
  EXPECT_EQ(zone.dateOf(at("2026-06-30T23:30:00Z")), QDate(2026, 7, 1));
}

}  // namespace
}  // namespace quorvel
