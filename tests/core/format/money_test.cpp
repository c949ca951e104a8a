/*
 * Holds the arithmetic rules that money amounts follow. Amounts in pounds become whole micro-units
 * first and whole pence last, each step rounding half away from zero. Sums and multiples stay in
 * micro-units until the end, so small parts are not lost. Results outside plus or minus
 * 9,000,000,000 throw instead of wrapping.
 */
#include "core/errors/exceptions.h"
#include "core/format/money.h"
#include "core/sales_domain/throws_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;

TEST(Money, PenceRoundsOnceThroughMicroUnitsHalfAwayFromZero) {
  // 0.0049996 is 4,999.6 micro-units, which rounds to 5,000 and then to 1 penny; 0.00499 is 4,990
  // and gives 0.
  const struct {
    double amount;
    std::int64_t pence;
  } cases[] = {
      {0.005, 1}, {-0.005, -1}, {0.00499, 0}, {0.0049996, 1}, {19.99, 1999}, {0.0, 0}, {-0.0, 0},
      {2.675, 268},  // 2.675 is 2.67499999... in binary, but rounds to 2,675,000 micro-units first
      {9e9, 900'000'000'000}, {-9e9, -900'000'000'000},
  };
  for (const auto& c : cases) EXPECT_EQ(Money::pence(c.amount), c.pence) << c.amount;
  EXPECT_EQ(Money::micros(1.0000005), 1'000'001);
  EXPECT_DOUBLE_EQ(Money::round(1.005), 1.01);
}

TEST(Money, RefusesAmountsOutsideTheMoneyRange) {
  const struct {
    double amount;
    const char* message;
  } cases[] = {
      {9e9 + 0.01, "money out of range"},
      {-9e9 - 0.01, "money out of range"},
      {1e300, "money out of range"},
      {std::numeric_limits<double>::quiet_NaN(), "money must be a finite number"},
      {std::numeric_limits<double>::infinity(), "money must be a finite number"},
      {-std::numeric_limits<double>::infinity(), "money must be a finite number"},
  };
  for (const auto& c : cases) expectThrowsMessage<ArgumentError>([&] { Money::micros(c.amount); }, c.message);
}

TEST(Money, ArithmeticBeyondTheRangeIsRefusedNotWrapped) {
  constexpr std::int64_t max64 = std::numeric_limits<std::int64_t>::max();
  expectThrowsMessage<ArgumentError>([] { Money::timesPence(max64, 9e9); }, "money out of range");
  // This product is 1e18 micro-units, which still fits an int64, so it is the money range that
  // refuses it and not an overflow.
  expectThrowsMessage<ArgumentError>([] { Money::timesPence(1'000'000, 1'000'000.0); }, "money out of range");
  expectThrowsMessage<ArgumentError>([] { Money::rateOf(max64, 9e9); }, "money out of range");
  expectThrowsMessage<ArgumentError>([] { Money::percentOf(Money::kPenceLimit, 200); }, "money out of range");
  expectThrowsMessage<ArgumentError>([] { Money::sumPence({9e9, 9e9}); }, "money out of range");
  EXPECT_EQ(Money::sumPence({9e9, -9e9, 9e9}), Money::kPenceLimit);
  // The first argument is a count and the second an amount: 100,000 times 90,000.00 lands exactly
  // on the limit, which is allowed.
  EXPECT_EQ(Money::timesPence(100'000, 90'000.0), Money::kPenceLimit);
}

// Despite the name, ties go away from zero on both sides, so -5,000 / 10,000 is -1. The smallest
// int64 divided by 2 is exact, but moving it by half the divisor before dividing would overflow.
TEST(Money, DivideHalfUp) {
  const struct {
    std::int64_t a, b, result;
  } cases[] = {
      {5'000, 10'000, 1}, {4'999, 10'000, 0}, {-5'000, 10'000, -1}, {-4'999, 10'000, 0},
      {15'000, 10'000, 2}, {0, 7, 0},
      {std::numeric_limits<std::int64_t>::max(), 1, std::numeric_limits<std::int64_t>::max()},
      {std::numeric_limits<std::int64_t>::min(), 2, std::numeric_limits<std::int64_t>::min() / 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Money::divideHalfUp(c.a, c.b), c.result) << c.a << " / " << c.b;
  EXPECT_THROW(Money::divideHalfUp(1, 0), ArgumentError);
}

TEST(Money, SumsAddMicroUnitsBeforeRounding) {
  EXPECT_EQ(Money::sumPence({0.1, 0.2}), 30);
  // Compared exactly on purpose: adding the doubles would give 0.30000000000000004.
  EXPECT_EQ(sumMoney({0.1, 0.2}), 0.3);
  // The parts add up to 999,999 micro-units, which rounds to 100 pence.
  EXPECT_EQ(sumMoney({0.333333, 0.333333, 0.333333}), 1.0);
  EXPECT_EQ(Money::sumPence({0.004, 0.004}), 1);  // each alone would round to 0
  EXPECT_EQ(Money::sumPence({}), 0);
}

TEST(Money, RatesPercentsAndMultiples) {
  // 1699 pence at 0.2 is 339.8, so 340. rateOf takes a fraction, while percentOf takes 15 to mean
  // 15%.
  EXPECT_EQ(Money::rateOf(1699, 0.2), 340);
  EXPECT_EQ(Money::rateOf(-1699, 0.2), -340);
  EXPECT_EQ(Money::percentOf(1999, 15), 300);
  EXPECT_EQ(Money::percentOf(1999, 12.5), 250);
  EXPECT_EQ(Money::timesPence(3, 0.333), 100);
  EXPECT_EQ(Money::timesPence(-2, 1.25), -250);
}

// -0.05 has zero whole pounds, so the sign cannot be taken from the whole part alone.
TEST(Money, Text) {
  const struct {
    double amount;
    bool grouped;
    const char* text;
  } cases[] = {
      {1234.5, true, "1,234.50"}, {1234.5, false, "1234.50"}, {-0.05, false, "-0.05"},
      {0.004, false, "0.00"},     {-0.004, false, "0.00"},    {999.999, true, "1,000.00"},
      {-1234567.891, true, "-1,234,567.89"}, {7, false, "7.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Money::text(c.amount, c.grouped), c.text) << c.amount;
}

TEST(Money, GroupThousands) {
  const struct {
    std::int64_t n;
    const char* text;
  } cases[] = {
      {1234567, "1,234,567"}, {999, "999"}, {1000, "1,000"}, {0, "0"}, {-1234, "-1,234"},
      {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const auto& c : cases) EXPECT_EQ(Money::groupThousands(c.n), c.text);
}
