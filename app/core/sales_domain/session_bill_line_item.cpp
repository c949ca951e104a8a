#include "core/sales_domain/session_bill_line_item.h"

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

StoredMap SessionBillLineItem::toMap() const {
  StoredMap map = StoredMap::object();
  map["name"] = name;
  map["quantity"] = quantity;
  map["unitPrice"] = unitPrice;
  map["lineTotal"] = lineTotal;
  map["optionsSummary"] = optionsSummary ? StoredMap(*optionsSummary) : StoredMap();
  map["note"] = note ? StoredMap(*note) : StoredMap();
  return map;
}

}  // namespace quorvel
