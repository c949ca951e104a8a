// The date picker's rules: where it opens, which months it shows and which days can be chosen.
#include "shared/widgets/date_picker.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(DatePicker, OpensOnTheInitialDateBroughtInsideTheRange) {
  struct Case {
    const char* what;
    QDate initial;
    QDate first;
    QDate last;
    QDate opened;
  };
  const QDate first(2020, 1, 1), last(2025, 3, 8);
  const Case cases[] = {
      {"inside", QDate(2024, 7, 14), first, last, QDate(2024, 7, 14)},
      {"after the last", QDate(2025, 4, 1), first, last, last},
      {"before the first", QDate(2019, 12, 31), first, last, first},
      {"none given", QDate(), first, last, last},
      {"the last itself", last, first, last, last},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clampedPickerDate(c.initial, c.first, c.last), c.opened) << c.what;
    DatePickerModel picker;
    picker.setFirstDate(c.first);
    picker.setLastDate(c.last);
    picker.setInitialDate(c.initial);
    EXPECT_EQ(picker.selectedDate(), c.opened) << c.what;
    EXPECT_EQ(picker.shownMonth(), QDate(c.opened.year(), c.opened.month(), 1)) << c.what;
  }
}

TEST(DatePicker, MonthsStayWithinTheRangeAndOnlyAllowedDaysSelect) {
  DatePickerModel picker;
  picker.setFirstDay("2020-01-01");
  picker.setLastDay("2025-03-08");
  picker.setInitialDay("2025-03-02");
  EXPECT_EQ(picker.monthTitle(), "March 2025");
  EXPECT_EQ(picker.selectedText(), "Sun 2 Mar 2025");
  EXPECT_FALSE(picker.canShowNext());
  EXPECT_TRUE(picker.canShowPrevious());
  picker.showNext();
  EXPECT_EQ(picker.shownMonth(), QDate(2025, 3, 1));

  // Six weeks from the Monday on or before the 1st; days after the last cannot be chosen.
  const QVariantList cells = picker.cells();
  ASSERT_EQ(cells.size(), 42);
  EXPECT_EQ(cells[0].toMap()["date"].toString(), "2025-02-24");
  EXPECT_FALSE(cells[0].toMap()["inMonth"].toBool());
  EXPECT_TRUE(cells[0].toMap()["enabled"].toBool());
  EXPECT_EQ(cells[12].toMap()["date"].toString(), "2025-03-08");
  EXPECT_TRUE(cells[12].toMap()["enabled"].toBool());
  EXPECT_FALSE(cells[13].toMap()["enabled"].toBool());  // 9 March
  EXPECT_TRUE(cells[6].toMap()["selected"].toBool());   // 2 March
  EXPECT_FALSE(picker.selectDay("2025-03-09"));
  EXPECT_EQ(picker.selectedDay(), "2025-03-02");
  EXPECT_TRUE(picker.selectDay("2025-02-27"));  // a day of the month before, shown with it
  EXPECT_EQ(picker.monthTitle(), "February 2025");

  picker.setInitialDay("2020-01-20");
  EXPECT_FALSE(picker.canShowPrevious());
  picker.showPrevious();
  EXPECT_EQ(picker.shownMonth(), QDate(2020, 1, 1));
  EXPECT_FALSE(picker.selectDay("2019-12-31"));
  EXPECT_FALSE(picker.selectDay("not a day"));
  picker.showNext();
  EXPECT_EQ(picker.monthTitle(), "February 2020");
}

}  // namespace
}  // namespace quorvel
