#pragma once

#include "core/sales_domain/stored_fields.h"

#include <string>

namespace quorvel {

// One answer picked on an order line: the dish choice, the answer and its price change.
struct SelectedOptionModel {
  std::string groupId;
  std::string groupName;
  std::string optionId;
  std::string optionName;
  double priceDelta = 0;  // added to the dish's base price; may be negative

  static SelectedOptionModel fromMap(const StoredMap& map);
  StoredMap toMap() const;

  bool operator==(const SelectedOptionModel&) const = default;
};

}  // namespace quorvel
