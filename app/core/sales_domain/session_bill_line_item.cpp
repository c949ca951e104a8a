/*
 * Converts one bill line between its fields and its stored map, for SessionBillModel to nest in a
 * bill; amounts are carried as stored, not recalculated.
 */
#include "core/sales_domain/session_bill_line_item.h"

#include "core/sales_domain/stored_map_builder.h"

namespace quorvel {

SessionBillLineItem SessionBillLineItem::fromMap(const StoredMap& map) {
  SessionBillLineItem line;
  line.name = storedText(map, "name");
  line.quantity = storedCount(map, "quantity");
  line.unitPrice = storedNumber(map, "unitPrice");
  line.lineTotal = storedNumber(map, "lineTotal");
  line.optionsSummary = storedOptionalText(map, "optionsSummary");
  line.note = storedOptionalText(map, "note");
  return line;
}

// Both optional texts are written as null when empty, so the map has the same six keys for each
// line.
StoredMap SessionBillLineItem::toMap() const {
  StoredMapBuilder map(6);
  map.add("name", name);
  map.add("quantity", quantity);
  map.add("unitPrice", unitPrice);
  map.add("lineTotal", lineTotal);
  map.add("optionsSummary", optionsSummary ? StoredMap(*optionsSummary) : StoredMap());
  map.add("note", note ? StoredMap(*note) : StoredMap());
  return map.take();
}

}  // namespace quorvel
