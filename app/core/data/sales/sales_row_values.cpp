/*
 * Turns values of a stored row into a StoredMap or plain text without failing on an unexpected
 * type. rowMap converts a whole row by passing each value through storedValueOf.
 */
#include "core/data/sales/sales_row_values.h"

#include <variant>

namespace quorvel {

StoredMap storedValueOf(const LedgerValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  if (const auto* real = std::get_if<double>(&value)) return *real;
  // Null ends up here, as does any kind that is not text, integer or real.
  return nullptr;
}

std::optional<std::string> textOrNone(const LedgerRow& row, std::string_view column) {
  if (const auto* text = std::get_if<std::string>(&row[column])) return *text;
  return std::nullopt;
}

StoredMap rowMap(const LedgerRow& row) {
  StoredMap map = StoredMap::object();
  // Columns and values are matched by position; if two columns share a name, the later value
  // replaces the earlier.
  for (std::size_t i = 0; i < row.columns().size(); ++i) map[row.columns()[i]] = storedValueOf(row.values()[i]);
  return map;
}

}  // namespace quorvel
