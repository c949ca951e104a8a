// The date picker's rules: where it opens, which months it shows and which days can be chosen.
#include "shared/widgets/date_picker.h"
#include "support/list_edits.h"

#include <gtest/gtest.h>

#include <set>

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
  const std::vector<DatePickerCell>& cells = picker.cells()->rows();
  ASSERT_EQ(cells.size(), 42u);
  EXPECT_EQ(cells[0], (DatePickerCell{QDate(2025, 2, 24), false, true, false}));
  EXPECT_EQ(cells[12], (DatePickerCell{QDate(2025, 3, 8), true, true, false}));
  EXPECT_FALSE(cells[13].allowed);  // 9 March
  EXPECT_TRUE(cells[6].selected);   // 2 March
  const RowListModel& model = *picker.cells();
  EXPECT_EQ(model.data(model.index(12), model.roleNames().key("date")).toString(), "2025-03-08");
  EXPECT_EQ(model.data(model.index(12), model.roleNames().key("day")).toInt(), 8);
  // Another day of the month moves the selection between two cells, in place.
  testing::ListEdits edits(picker.cells());
  EXPECT_TRUE(picker.selectDay("2025-03-05"));
  EXPECT_FALSE(edits.reshaped());
  EXPECT_EQ(edits.changedRows(), (std::set<int>{6, 9}));
  picker.reset();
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
