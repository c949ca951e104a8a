/*
 * Turns stored text and columns into checked values, and throws rather than filling in a default
 * when something doesn't read.
 */
#include "core/data/sales/stored_rows.h"

#include "core/errors/exceptions.h"
#include "core/sales_domain/stored_record_errors.h"

namespace quorvel {

StoredMap decodeStoredBody(const std::string& text) {
  // The last argument turns parse exceptions off: bad text comes back as a discarded value, which
  // the next line turns into this app's own exception type.
  StoredMap decoded = StoredMap::parse(text, nullptr, false);
  if (decoded.is_discarded()) throw FormatException("body is not JSON");
  // Valid JSON such as [1] or null gets past the first check and is refused here.
  if (!decoded.is_object()) throw StoredTypeException("body is not a map", decoded);
  return decoded;
}

TableSessionModel readVisitColumns(const StoredMap& columns) {
  TableSessionModel visit;
  visit.id = storedNonBlankText(columns, "id");
  visit.tableId = storedNonBlankText(columns, "table_id");
  visit.status = storedEnum<TableSessionStatus>(columns, "status");
  visit.openedAt = storedTime(columns, "opened_at");
  visit.closedAt = storedOptionalTime(columns, "closed_at");
  visit.note = storedText(columns, "note");
  visit.finalBillId = storedOptionalText(columns, "final_bill_id");
  visit.shiftId = storedNonBlankText(columns, "shift_id");
  return visit;
}

}  // namespace quorvel
