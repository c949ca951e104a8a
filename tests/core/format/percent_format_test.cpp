/*
 * Pins how percentages are written: up to three decimals, with trailing zeros and a bare point
 * removed. formatRatePercent takes a fraction, formatPercent takes a percentage, and
 * formatPercentNumber gives the same digits without the sign.
 */
#include "core/format/percent_format.h"

#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quorvel::formatPercent;
using quorvel::formatPercentNumber;
using quorvel::formatRatePercent;

TEST(FormatPercent, WholeNumbersAsIntegersOthersToThreeDecimalsTrimmed) {
  EXPECT_EQ(formatRatePercent(0.2), QLatin1String("20%"));
  EXPECT_EQ(formatRatePercent(0.175), QLatin1String("17.5%"));
  EXPECT_EQ(formatRatePercent(0.0825), QLatin1String("8.25%"));
  EXPECT_EQ(formatRatePercent(0.07), QLatin1String("7%"));  // 7.000000000000001 after the product
  EXPECT_EQ(formatRatePercent(0.1 + 0.2), QLatin1String("30%"));
  EXPECT_EQ(formatPercent(33.3333), QLatin1String("33.333%"));
  EXPECT_EQ(formatPercent(12.9996), QLatin1String("13%"));

  // Rounding follows the exact binary value, with no micro-unit step as in Money, so 1.0005 falls
  // to 1 while 0.0625, exact in binary, is a true tie. Values that round to zero lose their minus.
  // 16384 is the gap between neighbouring doubles at 1e20.
  const std::pair<double, const char*> numbers[] = {
      {20, "20"},       {-5, "-5"},         {0, "0"},           {-0.0, "0"},        {0.0004, "0"},
      {-0.0004, "0"},   {100.5, "100.5"},   {10.0001, "10"},    {99.9999, "100"},   {-2.25, "-2.25"},
      {0.0625, "0.063"},  // an exact tie rounds away from zero
      {-0.0625, "-0.063"},
      {1.0005, "1"},        // not a tie in binary (1.000499999...)
      {1e20, "100000000000000000000"},  // whole but past the integer range
      {1e20 + 16384, "100000000000000016384"},  // written exactly, not in exponent form
  };
  for (const auto& [value, expected] : numbers) {
    EXPECT_EQ(formatPercentNumber(value), QLatin1String(expected)) << value;
  }
}

TEST(FormatPercent, RefusesValuesThatAreNotFinite) {
  // NaN and both infinities throw, so none of them can reach the screen as text.
  for (double value : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(formatPercentNumber(value), quorvel::ArgumentError) << value;
  }
}
