/*
 * Fixes the text of clock times and dates, from a bare minute count or from a QDateTime. The
 * QDateTime formatters print the fields the value itself holds, with no conversion to another
 * zone. The same moment can therefore print as different days.
 */
#include "core/format/clock_format.h"

#include "core/errors/exceptions.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quorvel;

TEST(FormatMinutesOfDay, TwelveHourClockWrappingIntoOneDay) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "12:00 AM"},  {65, "1:05 AM"},   {720, "12:00 PM"},  {725, "12:05 PM"},  {905, "3:05 PM"},
      {1439, "11:59 PM"}, {1440, "12:00 AM"}, {-30, "11:30 PM"}, {-1440, "12:00 AM"}, {719, "11:59 AM"},
      {1440 * 3 + 61, "1:01 AM"}, {std::numeric_limits<std::int64_t>::min(), "5:52 AM"},
  };
  // Minutes wrap by a remainder that is never negative: -30 becomes 1410, which is 11:30 PM. The
  // smallest int64 leaves -1088, and adding 1440 gives 352, or 5:52 AM.
  for (const auto& [minutes, expected] : cases) {
    EXPECT_EQ(formatMinutesOfDay(minutes), QLatin1String(expected)) << minutes;
  }
}

TEST(FormatTime, ReadsTheValuesOwnFields) {
  const QDateTime local(QDate(2026, 1, 5), QTime(15, 5, 59, 999));
  EXPECT_EQ(formatClock(local), QLatin1String("3:05 PM"));  // seconds dropped, not rounded
  EXPECT_EQ(formatDate(local), QLatin1String("2026-01-05"));
  EXPECT_EQ(formatDateTime(local), QLatin1String("2026-01-05 3:05 PM"));
  EXPECT_EQ(formatDayOf(local), QLatin1String("Mon 5 Jan"));
  EXPECT_EQ(formatDayAndClock(local), QLatin1String("Mon 5 Jan at 3:05 PM"));

  // A UTC value gives its UTC fields; the same moment two hours east gives that zone's fields.
  const QDateTime utc(QDate(2025, 12, 31), QTime(23, 30), QTimeZone::utc());
  EXPECT_EQ(formatDateTime(utc), QLatin1String("2025-12-31 11:30 PM"));
  // 7200 seconds east turns 23:30 into 01:30 on the next day, which is also the next year.
  EXPECT_EQ(formatDayOf(utc.toTimeZone(QTimeZone(7200))), QLatin1String("Thu 1 Jan"));

  // The year is not padded to four digits, while month and day keep two.
  EXPECT_EQ(formatDate(QDateTime(QDate(987, 3, 9), QTime(0, 0), QTimeZone::utc())), QLatin1String("987-03-09"));
  EXPECT_EQ(formatDayOf(QDateTime(QDate(2024, 2, 29), QTime(0, 0))), QLatin1String("Thu 29 Feb"));
  EXPECT_EQ(formatDayOf(QDateTime(QDate(2026, 12, 27), QTime(0, 0))), QLatin1String("Sun 27 Dec"));
  EXPECT_THROW(formatDateTime(QDateTime()), ArgumentError);
}
