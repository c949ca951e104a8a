#pragma once

// Readers of what a sales file stores as text and columns, apart from the file: a frozen body
// (of an order, a bill or a sealed event's payload) and a visit's columns.

#include "core/sales_domain/stored_fields.h"
#include "core/sales_domain/table_session_model.h"

#include <string>

namespace quorvel {

// The body as a map; FormatException when it is not JSON, StoredTypeException when it is not a map.
StoredMap decodeStoredBody(const std::string& text);

// A visit from its row's columns ("id", "table_id", "status", "opened_at", ...), without its
// orders; StoredFormatException for a column that does not read.
TableSessionModel readVisitColumns(const StoredMap& columns);

}  // namespace quorvel
