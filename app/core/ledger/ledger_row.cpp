/*
 * Looks up a column by name and hands out its value in the requested type, throwing on a mismatch
 * instead of converting text.
 */
#include "core/ledger/ledger_row.h"

#include "core/errors/exceptions.h"

namespace quorvel {

// Scans in column order, so of two columns with the same name the first wins. The reference points
// into this row and lives no longer than it.
const LedgerValue& LedgerRow::operator[](std::string_view column) const {
  for (std::size_t i = 0; i < columns_->size(); ++i)
    if ((*columns_)[i] == column) return values_[i];
  throw ArgumentError("the query gives no column " + std::string(column));
}

std::string LedgerRow::text(std::string_view column) const {
  if (const auto* value = std::get_if<std::string>(&(*this)[column])) return *value;
  throw FormatException(std::string(column) + " is not a text");
}

// Only null becomes nullopt; a value of another type still throws.
std::optional<std::string> LedgerRow::optionalText(std::string_view column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

std::int64_t LedgerRow::integer(std::string_view column) const {
  if (const auto* value = std::get_if<std::int64_t>(&(*this)[column])) return *value;
  throw FormatException(std::string(column) + " is not an integer");
}

std::optional<std::int64_t> LedgerRow::optionalInteger(std::string_view column) const {
  if (isNull(column)) return std::nullopt;
  return integer(column);
}

// Integers are widened, 5 to 5.0; beyond 2^53 a double may round them.
double LedgerRow::number(std::string_view column) const {
  const LedgerValue& value = (*this)[column];
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return double(*whole);
  throw FormatException(std::string(column) + " is not a number");
}

}  // namespace quorvel
