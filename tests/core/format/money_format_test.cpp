/*
 * Covers two ways to write an amount: formatMoney for display, with symbol, grouping and whole
 * pence, and amountInputText for an edit field, with up to six decimals. Both round through
 * micro-units, so a value just under a tie in binary still rounds as its decimal text suggests.
 * Both refuse the same amounts by throwing ArgumentError.
 */
#include "core/format/money_format.h"

#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quorvel::amountInputText;
using quorvel::formatMoney;

TEST(FormatMoney, RoundsToPenceGroupsThousandsAndSignsTheRoundedValue) {
  struct Case {
    double amount;
    const char* symbol;
    bool showPlus;
    const char* expected;
  };
  // The sign is chosen after rounding and stands before the symbol. For 999.999 the steps are
  // 99,999.9 pence, then 100,000 pence, then £1,000.00.
  const Case cases[] = {
      {1234.5, "£", false, "£1,234.50"},
      {-3.456, "$", false, "-$3.46"},
      {0.5, "€", true, "+€0.50"},
      {0, "£", true, "£0.00"},
      {-0.004, "£", false, "£0.00"},     // rounds to zero pence: no sign
      {0.004, "£", true, "£0.00"},       // no "+" either
      {-0.005, "£", false, "-£0.01"},    // half a penny goes away from zero
      {999.999, "£", false, "£1,000.00"},  // rounding carries into a new group
      {1000000, "£", false, "£1,000,000.00"},
      {2.005, "£", false, "£2.01"},      // 2.00499999... in binary; micro-units round first
      {1.015, "£", false, "£1.02"},
      {-1234567.891, "", false, "-1,234,567.89"},
      {100, "£", false, "£100.00"},
      {9'000'000'000, "£", false, "£9,000,000,000.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatMoney(c.amount, QString::fromUtf8(c.symbol), c.showPlus), QString::fromUtf8(c.expected))
        << c.amount;
  }
}

TEST(FormatMoney, RefusesAmountsMoneyCannotHold) {
  const double refused[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 9'000'000'000.01, -9e15, 1e300};
  for (double amount : refused) {
    EXPECT_THROW(formatMoney(amount, QStringLiteral("£")), quorvel::ArgumentError) << amount;
    EXPECT_THROW(amountInputText(amount), quorvel::ArgumentError) << amount;
  }
  // The loop above already proves that NaN throws, so this block only has to compare the wording.
  try {
    formatMoney(std::nan(""), QStringLiteral("£"));
  } catch (const quorvel::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "money must be a finite number");
  }
  // A finite amount past the limit gets a different message from one that is not finite.
  try {
    amountInputText(-1e10);
  } catch (const quorvel::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "money out of range");
  }
}

TEST(AmountInputText, KeepsTwoToSixDecimalsAndNeverDropsADigit) {
  // Thousands are not grouped, because parseDecimalInput refuses a text like "1,234.50". Zeros are
  // trimmed only past the second decimal, and an amount that rounds to zero micro-units loses its
  // minus sign.
  const std::pair<double, const char*> cases[] = {
      {2, "2.00"},          {1.5, "1.50"},         {10.1, "10.10"},     {1.125, "1.125"},
      {1234.56, "1234.56"}, {0.000001, "0.000001"}, {-2.5, "-2.50"},     {0, "0.00"},
      {1.1234, "1.1234"},   {100.00001, "100.00001"}, {-0.0000004, "0.00"}, {1000000, "1000000.00"},
      {0.0000005, "0.000001"},  // micro-units round half away from zero
  };
  for (const auto& [amount, expected] : cases) EXPECT_EQ(amountInputText(amount), QLatin1String(expected)) << amount;
}
