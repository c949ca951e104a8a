#pragma once

// The countries the till supports, with their currencies, provinces and default tax rates
// (fractions: 0.2 is 20 per cent).

#include <string>
#include <vector>

namespace quorvel {

struct ProvinceData {
  std::string provinceCode;
  std::string provinceName;
  double defaultTaxRate = 0.0;
  bool operator==(const ProvinceData&) const = default;
};

struct CountryData {
  std::string countryCode;
  std::string countryName;
  std::string currencyCode;
  std::string currencySymbol;
  std::vector<ProvinceData> provinces;
  double defaultTaxRate = 0.0;

  bool hasProvinces() const { return !provinces.empty(); }
  bool operator==(const CountryData&) const = default;
};

// In the order they are offered.
const std::vector<CountryData>& supportedCountries();

// Exact, case-sensitive match of the code; nullptr for an unlisted code.
const CountryData* countryByCode(std::string_view countryCode);

}  // namespace quorvel
