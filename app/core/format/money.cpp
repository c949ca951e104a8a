/*
 * Amounts enter through micros(), are rounded to pence in divideHalfUpWide, and return to double
 * only once the pence are settled. Sums and products also leave through checkedPence, because they
 * can outgrow the range even when each input is within it.
 */
#include "core/format/money.h"

#include "core/errors/exceptions.h"

#include <cmath>

namespace quorvel {
namespace {

// Rounds the magnitude and then restores the sign, so both signs round alike: 5 / 2 is (10 + 2) /
// 4 = 3, and -5 / 2 is -3.
__int128 divideHalfUpWide(__int128 a, __int128 b) {
  if (b <= 0) throw ArgumentError(b == 0 ? "division by zero" : "divisor must be positive");
  const bool negative = a < 0;
  const __int128 magnitude = negative ? -a : a;
  // Amounts in the money range fit 64 bits, and a 128-bit division is a slow library call: the
  // same quotient in 64 bits when 2 * magnitude + b and 2 * b cannot overflow.
  constexpr __int128 kNarrow = __int128(1) << 62;
  const __int128 quotient = magnitude < kNarrow && b < kNarrow
                                ? __int128((2 * std::uint64_t(magnitude) + std::uint64_t(b)) / (2 * std::uint64_t(b)))
                                : (2 * magnitude + b) / (2 * b);
  return negative ? -quotient : quotient;
}

}  // namespace

std::int64_t Money::micros(double amount) {
  // NaN compares false with the limit and would slip past the range check into an undefined
  // integer conversion.
  if (!std::isfinite(amount)) throw ArgumentError("money must be a finite number");
  if (amount != 0 && std::fabs(amount) > kLimit) throw ArgumentError("money out of range");
  // Rounding here absorbs binary error: 1.005 is stored slightly low, yet becomes 1,005,000 micros
  // and then 101 pence.
  return static_cast<std::int64_t>(std::round(amount * 1'000'000.0));
}

std::int64_t Money::pence(double amount) { return static_cast<std::int64_t>(divideHalfUpWide(micros(amount), 10'000)); }

std::int64_t Money::divideHalfUp(std::int64_t a, std::int64_t b) {
  // |a| / b rounded never exceeds |a|, so the result fits again.
  return static_cast<std::int64_t>(divideHalfUpWide(a, b));
}

// The check must precede the cast, which would silently cut off high bits.
std::int64_t Money::checkedPence(__int128 pence) {
  if (pence > kPenceLimit || pence < -kPenceLimit) throw ArgumentError("money out of range");
  return static_cast<std::int64_t>(pence);
}

// Adds micros before rounding: two amounts of 0.004 make 8,000 micros and so 1 penny, where
// rounding each first would give 0.
std::int64_t Money::sumPence(const std::vector<double>& amounts) {
  __int128 sum = 0;
  for (double amount : amounts) sum += micros(amount);
  return penceOfMicros(sum);
}

std::int64_t Money::penceOfMicros(__int128 micros) { return checkedPence(divideHalfUpWide(micros, 10'000)); }

std::int64_t Money::rateOf(std::int64_t pence, double rate) {
  return checkedPence(divideHalfUpWide(__int128(pence) * micros(rate), 1'000'000));
}

// The divisor removes the micro scale and the percent together: 20 percent of 999 pence is 199.8,
// rounded to 200.
std::int64_t Money::percentOf(std::int64_t pence, double percent) {
  return checkedPence(divideHalfUpWide(__int128(pence) * micros(percent), 100'000'000));
}

// The unit amount is not rounded first: 3 times 0.335 is 101 pence, not 3 times 34.
std::int64_t Money::timesPence(std::int64_t count, double amount) {
  return checkedPence(divideHalfUpWide(__int128(count) * micros(amount), 10'000));
}

double Money::round(double amount) { return double(pence(amount)) / 100.0; }

std::string Money::text(double amount, bool grouped) {
  // The sign comes from the rounded pence, so -0.004 gives "0.00" without a minus.
  const std::int64_t p = pence(amount);
  const std::int64_t magnitude = p < 0 ? -p : p;
  const std::int64_t whole = magnitude / 100;
  const std::int64_t cents = magnitude % 100;
  std::string result = p < 0 ? "-" : "";
  result += grouped ? groupThousands(whole) : std::to_string(whole);
  result += '.';
  result += char('0' + cents / 10);
  result += char('0' + cents % 10);
  return result;
}

std::string Money::groupThousands(std::int64_t n) {
  // Negating as unsigned also works for the smallest 64-bit value, whose magnitude does not fit a
  // signed one.
  const unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const std::string digits = std::to_string(magnitude);
  std::string result = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one with 6 left
    // and one with 3 left.
    if (i > 0 && (digits.size() - i) % 3 == 0) result += ',';
    result += digits[i];
  }
  return result;
}

double sumMoney(const std::vector<double>& amounts) { return double(Money::sumPence(amounts)) / 100.0; }

}  // namespace quorvel
