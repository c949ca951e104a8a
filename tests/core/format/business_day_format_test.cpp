/*
 * Pins how a business day key becomes display text in four forms that differ only in weekday
 * length and year. Keys that carry a time or zone are first reduced to one calendar day. A key
 * that names no real day passes through untouched, so callers always have something to show.
 */
#include "core/format/business_day_format.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(FormatBusinessDay, AllFourFormsOfAKey) {
  const QString key = QStringLiteral("2026-01-05");
  EXPECT_EQ(formatBusinessDay(key), QLatin1String("Mon 5 Jan"));
  EXPECT_EQ(formatBusinessDayFull(key), QLatin1String("Monday 5 Jan"));
  EXPECT_EQ(formatBusinessDayWithYear(key), QLatin1String("Mon 5 Jan 2026"));
  EXPECT_EQ(formatBusinessWeekday(key), QLatin1String("Monday"));
}

TEST(FormatBusinessDay, ReadsIsoDatesAndDateTimes) {
  const std::pair<const char*, const char*> cases[] = {
      {"20260105", "Mon 5 Jan 2026"},
      {"2026-01-05T23:59:59.999999", "Mon 5 Jan 2026"},
      {"2026-01-05 10:00", "Mon 5 Jan 2026"},
      {"2026-01-05T23:30:00Z", "Mon 5 Jan 2026"},
      {"2026-01-05T23:30:00-01:00", "Tue 6 Jan 2026"},  // a zone gives the UTC day of that moment
      {"2026-01-05T00:30+0100", "Sun 4 Jan 2026"},
      {"+002026-12-31", "Thu 31 Dec 2026"},
      {"2024-02-29", "Thu 29 Feb 2024"},
  };
  // The form with the year is used here so that a misread year fails too. With -01:00, 23:30
  // becomes 00:30 UTC on the 6th.
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(formatBusinessDayWithYear(QString::fromLatin1(key)), QLatin1String(expected)) << key;
  }
}

TEST(FormatBusinessDay, AKeyThatIsNotARealDateComesBackUnchanged) {
  const char* keys[] = {"closed", "", "2026-1-5", "2026-02-31", "2025-02-29", "2026-13-01", "2026-01-00",
                        "2026-01-05T24:00", "2026-01-05T10:60", " 2026-01-05", "2026-01-05x", "٢٠٢٦-٠١-٠٥"};
  for (const char* raw : keys) {
    // The last key holds Arabic-Indic digits, which Latin-1 cannot carry, so these keys are
    // decoded as UTF-8.
    const QString key = QString::fromUtf8(raw);
    EXPECT_EQ(formatBusinessDay(key), key) << raw;
    EXPECT_EQ(formatBusinessDayFull(key), key) << raw;
    EXPECT_EQ(formatBusinessDayWithYear(key), key) << raw;
    EXPECT_EQ(formatBusinessWeekday(key), key) << raw;
  }
}
