/*
 * Checks a draft of weekly opening hours that is changed by copying. Days are added through
 * withPeriod, opened or closed, and then asked for missing times and for periods that run into the
 * next day's opening. Another test takes stored hours into a draft and back, including a day whose
 * stored value can't be read. A closed day has no period at all, while an open day still waiting
 * for its times has an empty one.
 */
#include "features/settings/models/hours_draft.h"

#include "core/data/business/store_hours.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

// Weekdays run from 1 for Monday to 7 for Sunday, so 0 and 9, used further down, name no day.
constexpr int kMon = 1, kTue = 2, kWed = 3, kFri = 5, kSat = 6, kSun = 7;

// Times are minutes after midnight: at(8, 59) is 539 and at(9) is 540.
int at(int hour, int minute = 0) { return hour * 60 + minute; }

struct Day {
  int weekday;
  std::optional<int> open;
  std::optional<int> close;
};

// withPeriod returns a changed copy, so its result has to be assigned back. Days that are not
// listed stay closed.
HoursDraft draftOf(const std::vector<Day>& days) {
  HoursDraft draft;
  for (const auto& d : days) draft = draft.withPeriod(d.weekday, PeriodDraft{d.open, d.close});
  return draft;
}

TEST(HoursDraftTest, MissingAndClashesFollowTheWeek) {
  struct Case {
    const char* what;
    std::vector<Day> days;
    QStringList missing;
    QStringList clashes;
  };
  // A closing time at or before the opening one belongs to the next day. Friday 18:00 to 2:00 ends
  // at minute 1560 counted from Friday's midnight; Saturday's 1:00 is minute 1500, a clash, while
  // 2:00 is 1560 and only touches. Equal times mean 24 hours, so Monday 9:00 to 9:00 clashes with
  // Tuesday 8:59 but not with 9:00. Sunday is compared with Monday.
  const Case cases[] = {
      {"all closed", {}, {"Open at least one day."}, {}},
      {"open without times",
       {{kWed, std::nullopt, std::nullopt}, {kMon, at(9), std::nullopt}, {kTue, at(9), at(17)}},
       {"Monday: set the opening and closing time.", "Wednesday: set the opening and closing time."},
       {}},
      {"missing hides clashes", {{kMon, at(9), at(9)}, {kTue, at(8), std::nullopt}},
       {"Tuesday: set the opening and closing time."}, {}},
      {"past midnight into an early opening", {{kFri, at(18), at(2)}, {kSat, at(1), at(12)}}, {},
       {"Friday closes after Saturday opens."}},
      {"closing exactly at the next opening", {{kFri, at(18), at(2)}, {kSat, at(2), at(12)}}, {}, {}},
      {"the week wraps", {{kSun, at(20), at(3)}, {kMon, at(2), at(10)}}, {}, {"Sunday closes after Monday opens."}},
      {"a 24-hour day", {{kMon, at(9), at(9)}, {kTue, at(8, 59), at(17)}}, {}, {"Monday closes after Tuesday opens."}},
      {"a 24-hour day meeting the next", {{kMon, at(9), at(9)}, {kTue, at(9), at(17)}}, {}, {}},
      {"a closed day between", {{kMon, at(20), at(4)}, {kWed, at(0), at(10)}}, {}, {}},
      {"one day compared with itself", {{kTue, at(10), at(9, 59)}}, {}, {}},
      {"two clashes in order",
       {{kSat, at(1), at(12)}, {kMon, at(18), at(3)}, {kTue, at(2), at(23, 59)}, {kFri, at(18), at(2)}},
       {},
       {"Monday closes after Tuesday opens.", "Friday closes after Saturday opens."}},
  };
  for (const auto& c : cases) {
    const HoursDraft draft = draftOf(c.days);
    EXPECT_EQ(draft.missing(), c.missing) << c.what;
    EXPECT_EQ(draft.clashes(), c.clashes) << c.what;
    // Clashes are shown only once no time is missing, so the two lists never appear together.
    EXPECT_EQ(draft.problems(), c.missing.isEmpty() ? c.clashes : c.missing) << c.what;
  }
}

TEST(HoursDraftTest, ChangesCopyAndLeaveTheOriginal) {
  const HoursDraft start = draftOf({{kMon, at(9), at(17)}});
  const HoursDraft opened = start.opened(kTue);
  EXPECT_FALSE(start.periodOn(kTue));
  // An opened day holds an empty period, which is not the same as the missing period of a closed
  // day.
  EXPECT_EQ(opened.periodOn(kTue), kEmptyPeriodDraft);
  const HoursDraft timed = opened.withPeriod(kTue, opened.periodOn(kTue)->withOpen(at(8)).withClose(at(1)));
  EXPECT_EQ(timed.periodOn(kTue), (PeriodDraft{at(8), at(1)}));
  EXPECT_EQ(timed.closed(kMon).periodOn(kMon), std::nullopt);
  EXPECT_EQ(timed.periodOn(kMon), (PeriodDraft{at(9), at(17)}));
  EXPECT_NE(start, opened);
  // Opening and then closing a day must leave no trace, or an unchanged draft would compare as
  // changed.
  EXPECT_EQ(start.opened(kTue).closed(kTue), start);
  // Equal drafts must have equal hashes even when they were built separately.
  EXPECT_EQ(start.opened(kTue).hash(), opened.hash());
  EXPECT_NE(start.hash(), opened.hash());
  EXPECT_EQ(start.withPeriod(9, kEmptyPeriodDraft), start);  // no such weekday
}

TEST(HoursDraftTest, FromStoredHoursAndBack) {
  // Monday is 9:00 to 22:00 and Saturday 18:00 to 2:00. Tuesday holds text where a map is
  // expected, which makes it unreadable, while the null on Wednesday reads as closed.
  cloud::ValueMap stored{{"mon", cloud::ValueMap{{"open", 540}, {"close", 1320}}},
                         {"tue", "noon"},
                         {"wed", nullptr},
                         {"sat", cloud::ValueMap{{"open", 1080}, {"close", 120}}}};
  const cloud::Value value(stored);
  const StoreHours hours = StoreHours::fromMap(&value);
  ASSERT_EQ(hours.unreadableWeekdays(), std::set<int>{kTue});
  const HoursDraft draft = HoursDraft::from(hours);
  EXPECT_EQ(draft.periodOn(kMon), (PeriodDraft{540, 1320}));
  EXPECT_EQ(draft.periodOn(kTue), kEmptyPeriodDraft);  // unreadable: open, asking for its times
  EXPECT_FALSE(draft.periodOn(kWed));
  EXPECT_EQ(draft.periodOn(kSat), (PeriodDraft{1080, 120}));
  EXPECT_EQ(draft.missing(), QStringList{"Tuesday: set the opening and closing time."});

  // Closing the unreadable day removes the only missing times, so the draft can become complete
  // hours again.
  const StoreHours back = draft.closed(kTue).toHours();
  EXPECT_TRUE(back.isComplete());
  EXPECT_EQ(back.periods(), (std::map<int, OpeningPeriod>{{kMon, {540, 1320}}, {kSat, {1080, 120}}}));
  EXPECT_EQ(HoursDraft::from(back), draft.closed(kTue));
  EXPECT_EQ(HoursDraft::from(StoreHours()), HoursDraft());
}

TEST(HoursDraftTest, DayNames) {
  EXPECT_EQ(fullDayName(kMon), "Monday");
  EXPECT_EQ(fullDayName(kSun), "Sunday");
  EXPECT_EQ(shortDayName(kWed), "Wed");
  // A number outside the week gives an empty name, not an error.
  EXPECT_EQ(shortDayName(0), "");
}

}  // namespace
}  // namespace quorvel
