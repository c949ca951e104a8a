#include "core/sales_domain/selected_option_model.h"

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

StoredMap SelectedOptionModel::toMap() const {
  StoredMap map = StoredMap::object();
  map["groupId"] = groupId;
  map["groupName"] = groupName;
  map["optionId"] = optionId;
  map["optionName"] = optionName;
  map["priceDelta"] = priceDelta;
  return map;
}

}  // namespace quorvel
