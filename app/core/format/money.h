#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// Every amount is a decimal in major units; every calculation runs on integer micro-units
// (amount x 1,000,000) with 128-bit intermediates and is rounded once, half away from zero.
// A non-finite amount, or one beyond 9e9 in size, throws ArgumentError; so does any result
// beyond the money range ("money out of range"), since a silent wrap would corrupt a sale.
class Money {
 public:
  Money() = delete;

  static constexpr double kLimit = 9e9;                         // major units, both signs
  static constexpr std::int64_t kPenceLimit = 900'000'000'000;  // kLimit in pence

  static std::int64_t micros(double amount);
  static std::int64_t pence(double amount);
  // a / b rounded half away from zero; b must be positive.
  static std::int64_t divideHalfUp(std::int64_t a, std::int64_t b);
  static std::int64_t sumPence(const std::vector<double>& amounts);
  // Pence of a sum of micros() values, rounded once; refused beyond the money range. Lets a sum
  // be added up in place, without gathering its amounts first.
  static std::int64_t penceOfMicros(__int128 micros);
  static std::int64_t rateOf(std::int64_t pence, double rate);
  static std::int64_t percentOf(std::int64_t pence, double percent);
  static std::int64_t timesPence(std::int64_t count, double amount);
  static double round(double amount);
  static std::string text(double amount, bool grouped = false);
  static std::string groupThousands(std::int64_t n);

  // Pence from a 128-bit intermediate, refused beyond the money range.
  static std::int64_t checkedPence(__int128 pence);
};

// The one-line sum used by orders, bills, takings and voids: exact in pence.
double sumMoney(const std::vector<double>& amounts);

}  // namespace quorvel
