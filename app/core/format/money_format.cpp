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

QString groupThousands(std::int64_t nonNegative) {
  const QString digits = QString::number(nonNegative);
  QString grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.append(QLatin1Char(','));
    grouped.append(digits.at(i));
  }
  return grouped;
}

}  // namespace

QString formatMoney(double amount, const QString& symbol, bool showPlus) {
  const std::int64_t p = pence(amount);
  const std::int64_t magnitude = p < 0 ? -p : p;
  const QString sign = p < 0 ? QStringLiteral("-") : (showPlus && p > 0 ? QStringLiteral("+") : QString());
  return sign + symbol + groupThousands(magnitude / 100) + QLatin1Char('.') +
         QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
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
