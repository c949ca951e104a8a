/*
 * Checks how weekly opening hours are read from cloud maps and JSON text, answered by weekday and
 * written back. Weekdays are numbered from Monday as 1, and times are minutes from midnight. A day
 * can be open, closed or unreadable; reading keeps the last two apart, but the stored form writes
 * both as null.
 */
#include "core/data/business/store_hours.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;

// Takes Values and not integers, so that a case can store text, a fraction or a number out of
// range.
ValueMap period(Value open, Value close) {
  ValueMap map;
  map.set("open", std::move(open));
  map.set("close", std::move(close));
  return map;
}

// Builds a week with a single entry. fromMap takes a pointer, so the map is held in a local value
// that lives through the call.
StoreHours read(const std::string& day, Value entry) {
  ValueMap stored;
  stored.set(day, std::move(entry));
  const Value value(std::move(stored));
  return StoreHours::fromMap(&value);
}

TEST(StoreHours, ReadsEachWeekdayEntryOrMarksItUnreadable) {
  struct Case {
    const char* name;
    Value entry;
    std::optional<OpeningPeriod> period;  // none: closed or unreadable
    // Tells apart the two ways to have no period: null means closed and leaves this false, a
    // malformed entry sets it.
    bool unreadable;
  };
  ValueMap missingClose;
  missingClose.set("open", Value(600));
  const Case cases[] = {
      {"whole minutes", Value(period(Value(600), Value(1320))), OpeningPeriod{600, 1320}, false},
      {"fraction truncated", Value(period(Value(600.9), Value(1320))), OpeningPeriod{600, 1320}, false},
      {"first and last minute", Value(period(Value(0), Value(1439))), OpeningPeriod{0, 1439}, false},
      {"text minute", Value(period(Value("600"), Value(1320))), std::nullopt, true},
      {"a whole day is too far", Value(period(Value(1440), Value(60))), std::nullopt, true},
      {"negative", Value(period(Value(-1), Value(60))), std::nullopt, true},
      {"close missing", Value(missingClose), std::nullopt, true},
      {"not a map", Value(600), std::nullopt, true},
      {"null is closed", Value(nullptr), std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StoreHours hours = read("tue", c.entry);
    // at() throws for a day without a period, so count() is asked first. Weekday 2 is the "tue"
    // entry read above.
    EXPECT_EQ(hours.periods().count(2) ? std::optional(hours.periods().at(2)) : std::nullopt, c.period);
    EXPECT_EQ(hours.unreadableWeekdays(), c.unreadable ? std::set<int>{2} : std::set<int>{});
    // One readable period is enough for a complete week here, although the other six days are
    // absent; a closed day alone is not.
    EXPECT_EQ(hours.isComplete(), c.period.has_value());
  }
}

TEST(StoreHours, AnythingButAMapIsTheEmptyWeekAndUnknownKeysAreIgnored) {
  const Value text("mon");
  EXPECT_EQ(StoreHours::fromMap(&text), StoreHours());
  EXPECT_EQ(StoreHours::fromMap(nullptr), StoreHours());
  // Only the short day keys are known: "monday" is skipped, not marked as an unreadable day.
  const StoreHours other = read("monday", Value(period(Value(600), Value(700))));
  EXPECT_EQ(other, StoreHours());
  EXPECT_FALSE(other.isComplete());
}

// A close at or before the opening gains a day of 1440 minutes: 600 to 600 closes at 2040, and
// 1080 to 120 closes at 1560. Closing at 1320 after opening at 600 stays as it is.
TEST(StoreHours, ClosingAfterMidnightOrEqualRunsIntoTheNextDay) {
  const StoreHours hours({{1, OpeningPeriod{600, 600}}, {5, OpeningPeriod{1080, 120}}, {6, OpeningPeriod{600, 1320}}});
  EXPECT_EQ(hours.closeMinutesOn(1), 2040);
  EXPECT_EQ(hours.closeMinutesOn(5), 1560);
  EXPECT_EQ(hours.closeMinutesOn(6), 1320);
  EXPECT_EQ(hours.openMinutesOn(5), 1080);
  EXPECT_EQ(hours.openMinutesOn(2), std::nullopt);
  EXPECT_EQ(hours.closeMinutesOn(2), std::nullopt);
}

TEST(StoreHours, StoredFormHasTheSevenKeysInOrderAndWritesUnreadableDaysAsClosed) {
  const StoreHours hours({{3, OpeningPeriod{540, 1380}}}, {6});
  const ValueMap stored = hours.toMap();
  std::string keys;
  for (const auto& entry : stored.entries()) keys += entry.key + " ";
  EXPECT_EQ(keys, "mon tue wed thu fri sat sun ");
  EXPECT_TRUE(stored.at("sat").isNull());
  EXPECT_EQ(stored.at("wed"), Value(period(Value(540), Value(1380))));
  const Value back(stored);
  // Saturday was unreadable but was stored as null, so it comes back as plainly closed and the
  // mark is lost in the round trip.
  EXPECT_EQ(StoreHours::fromMap(&back), StoreHours({{3, OpeningPeriod{540, 1380}}}));
  EXPECT_EQ(OpeningPeriod({540, 1380}).toString(), "OpeningPeriod(540-1380)");
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// Text that is valid JSON but no object, such as a list, gives the empty week; text that does not
// parse throws, so callers must be ready for that.
TEST(StoreHours, DeviceCopyTextRoundTripsAndRefusesWhatIsNotJson) {
  const StoreHours hours({{1, {600, 1320}}, {5, {1080, 120}}});
  EXPECT_EQ(hours.toJsonText(),
            R"({"mon":{"open":600,"close":1320},"tue":null,"wed":null,"thu":null,"fri":{"open":1080,"close":120},)"
            R"("sat":null,"sun":null})");
  EXPECT_EQ(StoreHours::fromJsonText(hours.toJsonText()), hours);
  // Read as leniently as the cloud form: fractions truncate, a text minute is unreadable.
  const StoreHours read = StoreHours::fromJsonText(R"({"mon":{"open":600.9,"close":1320},"tue":{"open":"600","close":1320}})");
  EXPECT_EQ(read.periods().at(1), (OpeningPeriod{600, 1320}));
  EXPECT_EQ(read.unreadableWeekdays(), (std::set<int>{2}));
  EXPECT_FALSE(read.isComplete());
  EXPECT_EQ(StoreHours::fromJsonText("[1, 2]"), StoreHours());
  EXPECT_ANY_THROW(StoreHours::fromJsonText("{not json"));
}

}  // namespace
}  // namespace quorvel
