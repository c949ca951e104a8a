#include "core/format/percent_format.h"

#include "core/errors/exceptions.h"

#include <cmath>
#include <cstdint>
#include <charconv>

namespace quorvel {
namespace {

// |value| with three decimals, an exact tie rounded away from zero (printf would round it to even).
QString threeDecimals(double magnitude) {
  const double sixteenths = magnitude * 16;
  if (sixteenths < 0x1p40 && sixteenths == std::floor(sixteenths)) {
    // Exactly k/16: its decimal expansion ends within four digits, so compute the rounding exactly.
    const auto k = std::int64_t(sixteenths);
    const std::int64_t thousandths = (k * 125 + 1) / 2;
    return QStringLiteral("%1.%2").arg(thousandths / 1000).arg(thousandths % 1000, 3, 10, QLatin1Char('0'));
  }
  // to_chars, unlike printf, ignores the process locale (Qt adopts the user's at start-up).
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, 3);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

}  // namespace

QString formatPercentNumber(double value) {
  if (!std::isfinite(value)) throw ArgumentError("percent must be a finite number");
  // Whole numbers inside the integer range print as integers; larger ones are whole anyway and
  // take the decimal path, which writes them exactly.
  if (value == std::trunc(value) && std::fabs(value) < 0x1p63) return QString::number(std::int64_t(value));

  QString text = threeDecimals(std::fabs(value));
  qsizetype end = text.size();
  while (text.at(end - 1) == QLatin1Char('0')) --end;
  if (text.at(end - 1) == QLatin1Char('.')) --end;
  text.truncate(end);
  // A value that rounds to zero shows no sign.
  if (value < 0 && text != QLatin1String("0")) text.prepend(QLatin1Char('-'));
  return text;
}

QString formatPercent(double percent) { return formatPercentNumber(percent) + QLatin1Char('%'); }

QString formatRatePercent(double rate) { return formatPercent(rate * 100); }

}  // namespace quorvel
