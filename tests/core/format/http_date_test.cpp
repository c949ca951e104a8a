/*
 * Reads the one fixed HTTP date form into an Instant and turns down everything else with an empty
 * optional, not an exception. The accepted cases compare against instants built directly in UTC,
 * so the machine's own time zone cannot affect them.
 */
#include "core/format/http_date.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using quorvel::Instant;
using quorvel::parseHttpDate;

namespace {
Instant utc(int y, int mo, int d, int h, int mi, int s) {
  return Instant::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()));
}
}  // namespace

TEST(ParseHttpDate, ReadsTheFixedFormAsUtc) {
  // An empty optional never equals an Instant, so a refused text fails here as well as a wrong
  // moment.
  EXPECT_EQ(parseHttpDate(QStringLiteral("Mon, 05 Jan 2026 14:03:09 GMT")), utc(2026, 1, 5, 14, 3, 9));
  EXPECT_EQ(parseHttpDate(QStringLiteral("  Mon, 05 Jan 2026 14:03:09 GMT\r\n")), utc(2026, 1, 5, 14, 3, 9));
  // The weekday is not compared with the date.
  EXPECT_EQ(parseHttpDate(QStringLiteral("Fri, 29 Feb 2028 23:59:59 GMT")), utc(2028, 2, 29, 23, 59, 59));
  EXPECT_EQ(parseHttpDate(QStringLiteral("Sun, 31 Dec 2034 00:00:00 GMT")), utc(2034, 12, 31, 0, 0, 0));
}

TEST(ParseHttpDate, RefusesOtherFormsAndImpossibleTimes) {
  // Impossible values are refused, not rolled over: 31 Feb does not become 3 March, and second 60
  // does not become the next minute. As the weekday is not compared with the date, "Mon" is not
  // what rules out the February entries.
  const char* refused[] = {
      "Mon, 5 Jan 2026 14:03:09 GMT",      // one-digit day
      "Mon, 05 jan 2026 14:03:09 GMT",     // lower-case month
      "Mon, 05 JAN 2026 14:03:09 GMT",
      "Mon, 05 Jan 2026 14:03:09 UTC",
      "Mon, 31 Feb 2026 14:03:09 GMT",
      "Mon, 29 Feb 2026 14:03:09 GMT",     // not a leap year
      "Mon, 00 Jan 2026 14:03:09 GMT",
      "Mon, 05 Jan 2026 24:00:00 GMT",
      "Mon, 05 Jan 2026 14:60:00 GMT",
      "Mon, 05 Jan 2026 14:03:60 GMT",
      "Mon, 05 Jax 2026 14:03:09 GMT",
      "Monday, 05 Jan 2026 14:03:09 GMT",
      "Mon 05 Jan 2026 14:03:09 GMT",
      "Mon, 05 Jan 26 14:03:09 GMT",
      "Mon, 05 Jan 2026 14:03:09 GMT x",
      "2026-01-05T14:03:09Z",
      "",
  };
  for (const char* text : refused) EXPECT_EQ(parseHttpDate(QString::fromLatin1(text)), std::nullopt) << text;
}
