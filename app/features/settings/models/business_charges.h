#pragma once

// The restaurant's country, province, tax rate and bag fee as one save of the Business & Tax
// editor: what deriveBusinessCharges makes of the four inputs the staff give.

#include "core/data/countries/country_data.h"

#include <QString>

#include <optional>

namespace quorvel {

struct BusinessCharges {
  CountryData country;
  std::optional<ProvinceData> province;  // none when the country has no provinces
  double taxRate = 0.0;                  // a fraction: 13 % is 0.13
  double bagFeePerBag = 0.0;             // major currency unit, whole pence

  bool operator==(const BusinessCharges&) const = default;
};

// "State" for the United States, else "Province": the label of the province field.
QString provinceLabel(const CountryData& country);

// None when the country has no provinces or `province` is one of them (by code); else
// "Choose a state." or "Choose a province.".
std::optional<QString> provinceProblem(const CountryData& country, const std::optional<ProvinceData>& province);

// The charges, or FriendlyMessageException with the first problem: no country, the province, the
// tax rate, then the bag fee. The kept province is the country's own entry with the given code.
// A bag fee beyond the money range is the money's ArgumentError.
BusinessCharges deriveBusinessCharges(const QString& bagFeeText, const std::optional<CountryData>& country,
                                      const std::optional<ProvinceData>& province, const QString& taxRateText);

}  // namespace quorvel
