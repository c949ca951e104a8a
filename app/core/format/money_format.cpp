#include "core/format/money_format.h"

#include "core/errors/exceptions.h"

#include <cmath>
#include <cstdint>

namespace quorvel {
namespace {

constexpr double kMaxAmount = 9'000'000'000.0;
constexpr std::int64_t kMicrosPerUnit = 1'000'000;
constexpr std::int64_t kMicrosPerPenny = 10'000;

// Millionths of the major unit, rounded half away from zero. The range check comes first, so the
// conversion to an integer is always defined.
std::int64_t micros(double amount) {
  if (!std::isfinite(amount)) throw ArgumentError("money must be a finite number");
  if (std::fabs(amount) > kMaxAmount) throw ArgumentError("money out of range");
  return std::llround(amount * double(kMicrosPerUnit));
}

std::int64_t pence(double amount) {
  const std::int64_t u = micros(amount);
  const std::int64_t whole = u / kMicrosPerPenny;
  const std::int64_t rest = u % kMicrosPerPenny;
  if (rest * 2 >= kMicrosPerPenny) return whole + 1;
  if (rest * 2 <= -kMicrosPerPenny) return whole - 1;
  return whole;
}

// Writes "<grouped whole units>.<two pence digits>" of `magnitude` pence so that it ends at `end`;
// returns where it starts. Built in a buffer, so a figure costs one allocation of its own.
char* writeAmount(char* end, std::uint64_t magnitude) {
  const std::uint64_t cents = magnitude % 100;
  *--end = char('0' + cents % 10);
  *--end = char('0' + cents / 10);
  *--end = '.';
  std::uint64_t whole = magnitude / 100;
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--end = ',';
    *--end = char('0' + whole % 10);
    whole /= 10;
    ++digits;
  } while (whole > 0);
  return end;
}

}  // namespace

QString formatMoney(double amount, const QString& symbol, bool showPlus) {
  const std::int64_t p = pence(amount);
  const std::uint64_t magnitude = p < 0 ? std::uint64_t(-p) : std::uint64_t(p);
  char buffer[48];
  char* const end = buffer + sizeof buffer;
  const char* start = writeAmount(end, magnitude);
  const qsizetype digits = qsizetype(end - start);
  QString text;
  text.reserve(1 + symbol.size() + digits);
  if (p < 0) {
    text += QLatin1Char('-');
  } else if (showPlus && p > 0) {
    text += QLatin1Char('+');
  }
  text += symbol;
  text += QLatin1StringView(start, digits);
  return text;
}

QString amountInputText(double amount) {
  const std::int64_t u = micros(amount);
  const std::int64_t magnitude = u < 0 ? -u : u;
  QString fraction = QStringLiteral("%1").arg(magnitude % kMicrosPerUnit, 6, 10, QLatin1Char('0'));
  // Up to four trailing zeros go, so two to six decimals remain.
  qsizetype zeros = 0;
  while (zeros < 4 && fraction.at(fraction.size() - 1 - zeros) == QLatin1Char('0')) ++zeros;
  fraction.chop(zeros);
  return (u < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / kMicrosPerUnit) +
         QLatin1Char('.') + fraction;
}

}  // namespace quorvel
