#pragma once

#include "core/data/firestore/value.h"
#include "core/data/business/store_hours.h"

#include <optional>
#include <string>

namespace quorvel {

// One restaurant's settings, read from its settings document "setup" (written by the settings
// screens). Amounts are in the restaurant's currency; the tax rate is a fraction (0.2 is 20%).
struct BusinessSettings {
  std::string countryCode;
  std::string countryName;
  std::string currencyCode;
  std::string currencySymbol;
  double taxRate = 0.0;
  std::optional<std::string> provinceCode;
  std::optional<std::string> provinceName;
  double deliveryFee = 0.0;
  double bagFeePerBag = 0.0;
  StoreHours storeHours;

  // Required texts must hold more than blanks (kept untrimmed) and "taxRate" must be a number,
  // else MissingFieldException naming the key. Optional keys absent or null read as none or 0;
  // one holding another kind (a text for a fee, a number for a province) is a type error.
  static BusinessSettings fromMap(const cloud::ValueMap& data);

  bool operator==(const BusinessSettings&) const = default;
};

}  // namespace quorvel
