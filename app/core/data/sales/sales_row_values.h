#pragma once

#include "core/ledger/ledger_row.h"
#include "core/sales_domain/stored_fields.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// Small readers of stored row values that never throw: what a report or a list of damaged
// records shows is best effort.

// The value as a stored map value (text, integer, real or null).
StoredMap storedValueOf(const LedgerValue& value);

// The column's text, or none when it is not text.
std::optional<std::string> textOrNone(const LedgerRow& row, std::string_view column);

// The row as a map from column name to value.
StoredMap rowMap(const LedgerRow& row);

}  // namespace quorvel
