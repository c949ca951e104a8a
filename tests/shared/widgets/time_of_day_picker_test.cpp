#include "shared/widgets/time_of_day_picker.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(TimeOfDayPickerTest, AlwaysATwelveHourClock) {
  struct Case {
    int start;
    int hour12, minute;
    bool pm;
    int hour;
    const char* text;
  };
  const Case cases[] = {
      {0, 12, 0, false, 0, "12:00 AM"},     {720, 12, 0, true, 12, "12:00 PM"},  {1439, 11, 59, true, 23, "11:59 PM"},
      {65, 1, 5, false, 1, "1:05 AM"},      {1440 + 90, 1, 30, false, 1, "1:30 AM"}, {-30, 11, 30, true, 23, "11:30 PM"},
  };
  for (const auto& c : cases) {
    TimeOfDayPickerModel picker;
    picker.setStartMinutes(c.start);
    EXPECT_EQ(picker.hour12(), c.hour12) << c.start;
    EXPECT_EQ(picker.minute(), c.minute) << c.start;
    EXPECT_EQ(picker.pm(), c.pm) << c.start;
    EXPECT_EQ(picker.hour(), c.hour) << c.start;
    EXPECT_EQ(picker.text(), c.text) << c.start;
  }
}

TEST(TimeOfDayPickerTest, ChangesKeepTheOtherParts) {
  TimeOfDayPickerModel picker;  // opens at noon
  EXPECT_EQ(picker.text(), "12:00 PM");
  picker.setPm(false);
  EXPECT_EQ(picker.hour(), 0);
  picker.setHour12(12);
  EXPECT_EQ(picker.hour(), 0);  // 12 AM is midnight
  picker.setHour12(9);
  picker.setMinute(45);
  picker.setPm(true);
  EXPECT_EQ(picker.hour(), 21);
  EXPECT_EQ(picker.minute(), 45);
  picker.setHour12(13);  // out of range: ignored
  picker.setMinute(60);
  EXPECT_EQ(picker.text(), "9:45 PM");
}

TEST(TimeOfDayPickerTest, TheWheelTurnsAColumnANumberPerNotchRoundTheDial) {
  TimeOfDayPickerModel picker;
  picker.setStartMinutes(11 * 60 + 58);  // 11:58 AM
  picker.turnMinutes(-120);               // one notch down: the next minute
  EXPECT_EQ(picker.text(), "11:59 AM");
  picker.turnMinutes(-240);  // round past the hour's end, the hour kept
  EXPECT_EQ(picker.text(), "11:01 AM");
  picker.turnMinutes(120);
  EXPECT_EQ(picker.text(), "11:00 AM");
  picker.turnMinutes(120);  // back round the start
  EXPECT_EQ(picker.text(), "11:59 AM");

  picker.turnHours(-120);  // 11 to 12 on the dial, still AM
  EXPECT_EQ(picker.text(), "12:59 AM");
  picker.turnHours(-120);  // 12 to 1
  EXPECT_EQ(picker.text(), "1:59 AM");
  picker.turnHours(240);   // 1 back to 11
  EXPECT_EQ(picker.text(), "11:59 AM");

  // A touchpad's small steps add up to a notch, in either direction.
  for (int i = 0; i < 3; ++i) picker.turnMinutes(-30);
  EXPECT_EQ(picker.text(), "11:59 AM");
  picker.turnMinutes(-30);
  EXPECT_EQ(picker.text(), "11:00 AM");
  picker.turnMinutes(50);
  picker.turnMinutes(-50);  // cancelled out: no step
  EXPECT_EQ(picker.text(), "11:00 AM");
}

}  // namespace
}  // namespace quorvel
