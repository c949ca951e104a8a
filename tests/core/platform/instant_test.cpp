/*
 * Checks that an instant, held as microseconds since 1970, converts to and from its fixed-width
 * UTC text without loss, and that the reader refuses other spellings. The tests go from text to
 * instant and back, compare the writer with Qt's calendar, and then try malformed input and the
 * rounding to milliseconds. They are independent and share no state.
 */
#include "core/errors/exceptions.h"
#include "core/platform/instant.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using quorvel::FormatException;
using quorvel::Instant;

TEST(Instant, LedgerTextRoundTripsWithMicroseconds) {
  for (const char* text : {"1970-01-01T00:00:00.000000Z", "2024-02-29T23:59:59.999999Z",
                           "1969-12-31T23:59:59.000001Z", "2026-12-14T08:18:07.123456Z"}) {
    EXPECT_EQ(Instant::parseLedgerText(text).toLedgerText(), text);
  }
  // Times before 1970 borrow from the previous second: -1 microsecond is second -1 with a fraction
  // of 999999, not a negative fraction.
  EXPECT_EQ(Instant::fromMicrosSinceEpoch(-1).toLedgerText(), "1969-12-31T23:59:59.999999Z");
  EXPECT_EQ(Instant::fromMicrosSinceEpoch(1'700'000'000'123'456).toLedgerText(), "2023-11-14T22:13:20.123456Z");
}

TEST(Instant, LedgerTextWritesEveryFieldAtItsWidth) {
  // The first and last years of four digits, single digits in every field, and the ends of a day
  // and of a leap year.
  for (const char* text : {"0000-01-01T00:00:00.000000Z", "9999-12-31T23:59:59.999999Z", "0001-02-03T04:05:06.000007Z",
                           "2000-02-29T12:00:00.500000Z", "2024-12-31T23:59:59.999999Z", "2025-01-01T00:00:00.000000Z"}) {
    EXPECT_EQ(Instant::parseLedgerText(text).toLedgerText(), text);
  }
  // Across centuries, before and after 1970, set beside Qt's own calendar for the date and time.
  const std::int64_t step = 7'919LL * 86'400 * 1'000'000 + 3'723'000'123;  // a prime count of days, plus 1h 2m 3s
  // Runs from about 1860 to 2052 in nine steps; the 123 odd microseconds in each step also change
  // the fraction.
  for (std::int64_t micros = -40'000LL * 86'400 * 1'000'000; micros < 30'000LL * 86'400 * 1'000'000;
       micros += step) {
    const Instant at = Instant::fromMicrosSinceEpoch(micros);
    const std::string text = at.toLedgerText();
    const QDateTime qt = at.toUtcDateTime();
    // C++ gives a remainder the sign of its dividend, so -999877 becomes 123 by adding a million;
    // the outer remainder brings 1000000 back to 0.
    const std::int64_t fraction = ((micros % 1'000'000) + 1'000'000) % 1'000'000;
    const QString expected =
        qt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) + QString::number(fraction).rightJustified(6, u'0') + u'Z';
    EXPECT_EQ(QString::fromStdString(text), expected) << micros;
    EXPECT_EQ(Instant::parseLedgerText(text), at) << text;
  }
}

TEST(Instant, LedgerTextIsReadStrictly) {
  // The entry with a one-digit month has seven fraction digits, so its length is right and only
  // its layout is wrong.
  for (const char* text : {"", "2024-02-30T00:00:00.000000Z", "2023-02-29T00:00:00.000000Z",
                           "2024-01-01T24:00:00.000000Z", "2024-01-01T00:60:00.000000Z",
                           "2024-01-01T00:00:00.00000Z", "2024-01-01T00:00:00.000000+00:00",
                           "2024-01-01 00:00:00.000000Z", "2024-01-01T00:00:00.000000z",
                           "2024-1-01T00:00:00.0000000Z", " 2024-01-01T00:00:00.000000Z"}) {
    Instant out;
    EXPECT_FALSE(Instant::tryParseLedgerText(text, out)) << text;
  }
  try {
    Instant::parseLedgerText("yesterday", "created_at");
    FAIL();
  } catch (const FormatException& e) {
    EXPECT_STREQ(e.what(), "created_at is not a UTC time");
  }
}

TEST(Instant, MillisecondsRoundTowardsThePast) {
  // Truncation towards zero would also give 1 here, but 0 instead of -1 on the next line.
  EXPECT_EQ(Instant::fromMicrosSinceEpoch(1999).millisSinceEpoch(), 1);
  EXPECT_EQ(Instant::fromMicrosSinceEpoch(-1).millisSinceEpoch(), -1);
  EXPECT_EQ(Instant::fromMillisSinceEpoch(5).toUtcDateTime().toMSecsSinceEpoch(), 5);
}
