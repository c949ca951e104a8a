#pragma once

#include <QString>

namespace quorvel {

// Money as staff and receipts see it: the whole pence of `amount` (rounded half away from zero),
// thousands grouped with ",", two decimals, the sign before the symbol and only when the rounded
// pence are not zero: formatMoney(-3.456, "$") is "-$3.46"; showPlus marks gains ("+€0.50").
// Throws ArgumentError ("money must be a finite number", "money out of range") for an amount
// that is not finite or beyond 9,000,000,000 either way.
QString formatMoney(double amount, const QString& symbol, bool showPlus = false);

// The editable text of an amount field: at least two decimals, never a dropped non-zero digit
// down to millionths, no grouping: 2 -> "2.00", 1.125 -> "1.125", 0.000001 -> "0.000001".
// Same refusals as formatMoney.
QString amountInputText(double amount);

}  // namespace quorvel
