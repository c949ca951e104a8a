#include "core/errors/exceptions.h"
#include "core/platform/instant.h"

#include <gtest/gtest.h>

using quorvel::FormatException;
using quorvel::Instant;

TEST(Instant, LedgerTextRoundTripsWithMicroseconds) {
  for (const char* text : {"1970-01-01T00:00:00.000000Z", "2024-02-29T23:59:59.999999Z",
                           "1969-12-31T23:59:59.000001Z", "2026-12-14T08:18:07.123456Z"}) {
    EXPECT_EQ(Instant::parseLedgerText(text).toLedgerText(), text);
  }
  EXPECT_EQ(Instant::fromMicrosSinceEpoch(-1).toLedgerText(), "1969-12-31T23:59:59.999999Z");
  EXPECT_EQ(Instant::fromMicrosSinceEpoch(1'700'000'000'123'456).toLedgerText(), "2023-11-14T22:13:20.123456Z");
}

TEST(Instant, LedgerTextIsReadStrictly) {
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
  EXPECT_EQ(Instant::fromMicrosSinceEpoch(1999).millisSinceEpoch(), 1);
  EXPECT_EQ(Instant::fromMicrosSinceEpoch(-1).millisSinceEpoch(), -1);
  EXPECT_EQ(Instant::fromMillisSinceEpoch(5).toUtcDateTime().toMSecsSinceEpoch(), 5);
}
