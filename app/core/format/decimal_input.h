#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace quorvel {

// Readers of numbers typed by staff. They never throw: input that does not read gives none.
// White space around the text is ignored and "," is read as the decimal point ("1,5" is 1.5), so
// a grouped "1,234.50" does not read. Only plain decimals with an optional sign and exponent are
// accepted; the result must be finite.
std::optional<double> parseDecimalInput(const QString& text);
// A price: as parseDecimalInput, refusing amounts below 0 and beyond the money range (over
// 9,000,000,000).
std::optional<double> parsePriceInput(const QString& text);
// A price change: a blank text is 0; negative changes are allowed; beyond the money range either
// way does not read.
std::optional<double> parsePriceChangeInput(const QString& text);

// What a price field says of its text, none when parsePriceInput reads it: beyond the money
// range "Enter a price of at most 9,000,000,000.", else "Enter a price of 0 or more.".
std::optional<QString> priceProblem(const QString& text);
// The same for a price change: beyond the money range either way it says the range, else
// `unreadText`.
std::optional<QString> priceChangeProblem(const QString& text, const QString& unreadText);

// What a price or price change that reads was taken as, when the text does not say it plainly:
// "1,50" gives "Read as 1.50.", "12.345" gives "Read as 12.345, charged as 12.35." (a bill is in
// whole pence), "1e2" gives "Read as 100.00."; none for a plain amount or text that does not read.
std::optional<QString> priceReadNote(const QString& text);

// The business settings form's bag fee and tax rate: none when the text reads, else the text to
// show under the field. A blank field means no charge; the tax rate may carry "%" signs.
std::optional<QString> bagFeeProblem(const QString& text);
std::optional<QString> taxRateProblem(const QString& text);

// Both fields read together: (bag fee per bag, tax percent), unrounded. The tax rate is checked
// first; the first field that does not read throws FriendlyMessageException with its problem text.
std::pair<double, double> readChargeFields(const QString& bagFeeText, const QString& taxRateText);

}  // namespace quorvel
