/*
 * Converts one picked option between its fields and its stored map, for OrderItemModel to nest
 * inside an order line.
 */
#include "core/sales_domain/selected_option_model.h"

#include "core/sales_domain/stored_map_builder.h"

namespace quorvel {

SelectedOptionModel SelectedOptionModel::fromMap(const StoredMap& map) {
  SelectedOptionModel option;
  option.groupId = storedText(map, "groupId");
  option.groupName = storedText(map, "groupName");
  option.optionId = storedText(map, "optionId");
  option.optionName = storedText(map, "optionName");
  option.priceDelta = storedNumber(map, "priceDelta");
  return option;
}

// The 5 matches the keys added below; a new field needs its key here and its reader in fromMap.
StoredMap SelectedOptionModel::toMap() const {
  StoredMapBuilder map(5);
  map.add("groupId", groupId);
  map.add("groupName", groupName);
  map.add("optionId", optionId);
  map.add("optionName", optionName);
  map.add("priceDelta", priceDelta);
  return map.take();
}

}  // namespace quorvel
