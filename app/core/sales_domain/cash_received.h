#pragma once

#include "core/sales_domain/order_enums.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

// What was typed into a cash-received field.
struct NoCashReceived {
  bool operator==(const NoCashReceived&) const = default;
};
struct InvalidCashReceived {
  bool operator==(const InvalidCashReceived&) const = default;
};
struct CashReceivedAmount {
  std::int64_t pence = 0;
  bool operator==(const CashReceivedAmount&) const = default;
};
using CashReceived = std::variant<NoCashReceived, InvalidCashReceived, CashReceivedAmount>;

// Never throws: anything that is not an amount of 0 to 9e9 is InvalidCashReceived.
CashReceived parseCashReceived(const QString& text);

// The typed cash in pence, or nothing when the field is empty or invalid.
std::optional<std::int64_t> cashReceivedPenceOf(const QString& text);

// "Short by £2.50": what is still missing, as the cash field and the short-cash toast say it.
QString cashShortWords(std::int64_t missingPence, const QString& currencySymbol);

// The field's error text: "Short by £2.50" or "Enter a price of 0 or more.", else nothing.
std::optional<QString> cashReceivedProblem(const QString& currencySymbol, const QString& text, std::int64_t duePence);

// Up to three next note amounts (5, 10, 20, 50) strictly above the amount due, ascending.
std::vector<std::int64_t> quickCashAmountsPence(std::int64_t duePence);

// The cash received to stamp on a payment, in pence: only on a cash payment, and only when
// something was received. Nothing received (a free order, or "Exact" on 0.00) is stamped as no
// cash received, since a stored 0 never reads back and the sale could not be recorded.
std::optional<std::int64_t> stampedCashReceivedPence(PaymentMethod method, std::optional<std::int64_t> receivedPence);

}  // namespace quorvel
