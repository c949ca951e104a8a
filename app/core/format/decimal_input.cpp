#include "core/format/decimal_input.h"

#include "core/errors/exceptions.h"
#include "core/format/money.h"
#include "core/format/money_format.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <system_error>

namespace quorvel {
namespace {

const QString kBagFeeProblem = QStringLiteral("Enter a bag fee like 0.25, or leave it empty for no bag charge.");
const QString kTaxRateProblem = QStringLiteral("Enter a tax rate like 20, or leave it empty for no tax.");

// The money range, in major units either way: an amount beyond it would throw later, out of
// whatever handler turned it into pence.
constexpr double kMoneyLimit = 9e9;

std::optional<double> withinMoneyRange(std::optional<double> value) {
  if (value && std::fabs(*value) > kMoneyLimit) return std::nullopt;
  return value;
}

// Optional sign, digits with at most one point (either side may be empty, not both), exponent.
const QRegularExpression& decimalPattern() {
  static const QRegularExpression pattern(
      QStringLiteral("^[+-]?(?:([0-9]+)\\.?([0-9]*)|\\.([0-9]+))(?:[eE]([+-]?[0-9]+))?$"));
  return pattern;
}

// Which way a number that from_chars cannot hold went: true when it is too large, false when it
// is too small (it then reads as zero, as a typed 1e-400 means).
bool overflows(const QRegularExpressionMatch& match) {
  const QString whole = match.captured(1);
  const QString fraction = match.hasCaptured(3) ? match.captured(3) : match.captured(2);
  qsizetype leadingZeros = 0;
  while (leadingZeros < whole.size() && whole.at(leadingZeros) == QLatin1Char('0')) ++leadingZeros;
  double magnitude = double(whole.size() - leadingZeros);  // digits before the point
  if (magnitude == 0) {
    qsizetype zeros = 0;
    while (zeros < fraction.size() && fraction.at(zeros) == QLatin1Char('0')) ++zeros;
    magnitude = -double(zeros);
  }
  // The exponent may itself be too long for an integer; a double holds its size well enough.
  const double exponent = match.hasCaptured(4) ? match.captured(4).toDouble() : 0;
  return magnitude + exponent > 0;
}

// A plain decimal beyond the money range either way, also one too large for a double.
bool beyondMoneyRange(const QString& text) {
  if (const auto value = parseDecimalInput(text)) return std::fabs(*value) > kMoneyLimit;
  const QString normalized = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
  const QRegularExpressionMatch match = decimalPattern().match(normalized);
  return match.hasMatch() && overflows(match);
}

std::optional<double> bagFee(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return 0.0;
  const auto value = parseDecimalInput(trimmed);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

std::optional<double> taxPercent(const QString& text) {
  const QString trimmed = QString(text).remove(QLatin1Char('%')).trimmed();
  if (trimmed.isEmpty()) return 0.0;
  const auto value = parseDecimalInput(trimmed);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> parseDecimalInput(const QString& text) {
  const QString normalized = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
  if (normalized.isEmpty()) return std::nullopt;
  const QRegularExpressionMatch match = decimalPattern().match(normalized);
  if (!match.hasMatch()) return std::nullopt;

  // from_chars reads the C form whatever the process locale, but takes no "+".
  QByteArray ascii = normalized.toLatin1();
  const bool negative = ascii.startsWith('-');
  if (ascii.startsWith('+') || negative) ascii.remove(0, 1);
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
  if (error == std::errc::result_out_of_range) {
    if (overflows(match)) return std::nullopt;
    value = 0;
  } else if (error != std::errc() || end != ascii.constData() + ascii.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> parsePriceInput(const QString& text) {
  const auto value = withinMoneyRange(parseDecimalInput(text));
  if (!value || *value < 0) return std::nullopt;
  return value;
}

std::optional<double> parsePriceChangeInput(const QString& text) {
  if (text.trimmed().isEmpty()) return 0.0;
  return withinMoneyRange(parseDecimalInput(text));
}

std::optional<QString> priceProblem(const QString& text) {
  if (parsePriceInput(text)) return std::nullopt;
  if (beyondMoneyRange(text) && !text.trimmed().startsWith(QLatin1Char('-')))
    return QStringLiteral("Enter a price of at most 9,000,000,000.");
  return QStringLiteral("Enter a price of 0 or more.");
}

std::optional<QString> priceReadNote(const QString& text) {
  const QString trimmed = text.trimmed();
  const std::optional<double> value = parseDecimalInput(trimmed);
  if (!value || !withinMoneyRange(value)) return std::nullopt;
  const QString charged = QString::fromStdString(Money::text(*value));
  if (Money::micros(*value) != Money::micros(Money::round(*value)))
    return QStringLiteral("Read as ") + amountInputText(*value) + QStringLiteral(", charged as ") + charged +
           QStringLiteral(".");
  const bool plain = !trimmed.contains(QLatin1Char(',')) && !trimmed.contains(QLatin1Char('e'), Qt::CaseInsensitive);
  if (plain) return std::nullopt;
  return QStringLiteral("Read as ") + charged + QStringLiteral(".");
}

std::optional<QString> priceChangeProblem(const QString& text, const QString& unreadText) {
  if (parsePriceChangeInput(text)) return std::nullopt;
  if (beyondMoneyRange(text)) return QStringLiteral("Enter a change between -9,000,000,000 and 9,000,000,000.");
  return unreadText;
}

std::optional<QString> bagFeeProblem(const QString& text) {
  if (bagFee(text)) return std::nullopt;
  return kBagFeeProblem;
}

std::optional<QString> taxRateProblem(const QString& text) {
  if (taxPercent(text)) return std::nullopt;
  return kTaxRateProblem;
}

std::pair<double, double> readChargeFields(const QString& bagFeeText, const QString& taxRateText) {
  const auto tax = taxPercent(taxRateText);
  if (!tax) throw FriendlyMessageException(kTaxRateProblem.toStdString());
  const auto fee = bagFee(bagFeeText);
  if (!fee) throw FriendlyMessageException(kBagFeeProblem.toStdString());
  return {*fee, *tax};
}

}  // namespace quorvel
