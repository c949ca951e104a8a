/*
 * Reads the typed cash amount and derives from it the field's error text, the suggested note
 * amounts and the value to stamp on a payment. Both readers of the field go through
 * parseCashReceived, so they agree on what is empty, invalid or an amount.
 */
#include "core/sales_domain/cash_received.h"

#include "core/format/decimal_input.h"
#include "core/format/money_format.h"
#include "core/sales_domain/cash_balance.h"
#include "core/format/money.h"

#include <algorithm>

namespace quorvel {

CashReceived parseCashReceived(const QString& text) {
  if (text.trimmed().isEmpty()) return NoCashReceived{};
  const std::optional<double> number = parsePriceInput(text);
  // The limit is checked before the conversion to pence, so a number that is too large becomes an
  // invalid entry.
  if (!number || *number > Money::kLimit) return InvalidCashReceived{};
  return CashReceivedAmount{Money::pence(*number)};
}

std::optional<std::int64_t> cashReceivedPenceOf(const QString& text) {
  const CashReceived received = parseCashReceived(text);
  if (const auto* amount = std::get_if<CashReceivedAmount>(&received)) return amount->pence;
  return std::nullopt;
}

QString cashShortWords(std::int64_t missingPence, const QString& currencySymbol) {
  return QStringLiteral("Short by ") + formatMoney(double(missingPence) / 100.0, currencySymbol);
}

std::optional<QString> cashReceivedProblem(const QString& currencySymbol, const QString& text, std::int64_t duePence) {
  const CashReceived received = parseCashReceived(text);
  // An empty field is neither invalid nor short, so it reports no problem even when money is due.
  if (std::holds_alternative<InvalidCashReceived>(received)) return priceProblem(text);
  if (const auto* amount = std::get_if<CashReceivedAmount>(&received)) {
    const CashBalance balance = cashBalanceOf(amount->pence, duePence);
    if (const auto* missing = std::get_if<CashShort>(&balance)) {
      return cashShortWords(missing->pence, currencySymbol);
    }
  }
  return std::nullopt;
}

std::vector<std::int64_t> quickCashAmountsPence(std::int64_t duePence) {
  std::vector<std::int64_t> amounts;
  for (const std::int64_t note : {5, 10, 20, 50}) {
    const std::int64_t step = note * 100;
    // Whole division plus one gives the next multiple strictly above the due amount. For 1250 the
    // four notes give 1500, 2000, 2000 and 5000, so the result is 1500, 2000, 5000. An exact 2000
    // gives 2500, 3000, 4000, and 5000 is cut off.
    amounts.push_back((duePence / step + 1) * step);
  }
  std::sort(amounts.begin(), amounts.end());
  // std::unique drops only adjacent duplicates, so the sort has to come first.
  amounts.erase(std::unique(amounts.begin(), amounts.end()), amounts.end());
  if (amounts.size() > 3) amounts.resize(3);
  return amounts;
}

std::optional<std::int64_t> stampedCashReceivedPence(PaymentMethod method, std::optional<std::int64_t> receivedPence) {
  if (method != PaymentMethod::cash || !receivedPence || *receivedPence <= 0) return std::nullopt;
  return receivedPence;
}

}  // namespace quorvel
