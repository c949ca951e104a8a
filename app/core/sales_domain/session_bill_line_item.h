#pragma once

#include "core/sales_domain/stored_fields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// One line of a table bill: equal lines of the visit's orders merged.
struct SessionBillLineItem {
  std::string name;
  std::int64_t quantity = 0;
  double unitPrice = 0;  // one with its options, major units
  double lineTotal = 0;
  std::optional<std::string> optionsSummary;  // option names joined by ", "
  std::optional<std::string> note;            // trimmed

  static SessionBillLineItem fromMap(const StoredMap& map);
  StoredMap toMap() const;

  bool operator==(const SessionBillLineItem&) const = default;
};

}  // namespace quorvel
