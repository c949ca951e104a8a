/*
 * Holds the built-in table of supported countries and looks entries up by code. The two province
 * lists are built once, when the table is first asked for, and stored inside their countries.
 * Callers get references or pointers into that one table, not copies.
 */
#include "core/data/countries/country_data.h"

namespace quorvel {

namespace {

// Rates are fractions of the price, so Quebec's 0.14975 is 14.975 per cent.
std::vector<ProvinceData> canadianProvinces() {
  return {
      {"AB", "Alberta", 0.05},
      {"BC", "British Columbia", 0.12},
      {"MB", "Manitoba", 0.12},
      {"NB", "New Brunswick", 0.15},
      {"NL", "Newfoundland and Labrador", 0.15},
      {"NS", "Nova Scotia", 0.15},
      {"NT", "Northwest Territories", 0.05},
      {"NU", "Nunavut", 0.05},
      {"ON", "Ontario", 0.13},
      {"PE", "Prince Edward Island", 0.15},
      {"QC", "Quebec", 0.14975},
      {"SK", "Saskatchewan", 0.11},
      {"YT", "Yukon", 0.05},
  };
}

// The fifty states and the District of Columbia. A 0.0 here, as for Oregon, is a real default rate
// and not a missing one. Codes are unique only within a country: "CA" is California here and
// Canada in the country table.
std::vector<ProvinceData> unitedStates() {
  return {
      {"AL", "Alabama", 0.04},
      {"AK", "Alaska", 0.0},
      {"AZ", "Arizona", 0.056},
      {"AR", "Arkansas", 0.065},
      {"CA", "California", 0.0725},
      {"CO", "Colorado", 0.029},
      {"CT", "Connecticut", 0.0635},
      {"DC", "District of Columbia", 0.06},
      {"DE", "Delaware", 0.0},
      {"FL", "Florida", 0.06},
      {"GA", "Georgia", 0.04},
      {"HI", "Hawaii", 0.04},
      {"ID", "Idaho", 0.06},
      {"IL", "Illinois", 0.0625},
      {"IN", "Indiana", 0.07},
      {"IA", "Iowa", 0.06},
      {"KS", "Kansas", 0.065},
      {"KY", "Kentucky", 0.06},
      {"LA", "Louisiana", 0.0445},
      {"ME", "Maine", 0.055},
      {"MD", "Maryland", 0.06},
      {"MA", "Massachusetts", 0.0625},
      {"MI", "Michigan", 0.06},
      {"MN", "Minnesota", 0.06875},
      {"MS", "Mississippi", 0.07},
      {"MO", "Missouri", 0.04225},
      {"MT", "Montana", 0.0},
      {"NE", "Nebraska", 0.055},
      {"NV", "Nevada", 0.0685},
      {"NH", "New Hampshire", 0.0},
      {"NJ", "New Jersey", 0.06625},
      {"NM", "New Mexico", 0.05},
      {"NY", "New York", 0.04},
      {"NC", "North Carolina", 0.0475},
      {"ND", "North Dakota", 0.05},
      {"OH", "Ohio", 0.0575},
      {"OK", "Oklahoma", 0.045},
      {"OR", "Oregon", 0.0},
      {"PA", "Pennsylvania", 0.06},
      {"RI", "Rhode Island", 0.07},
      {"SC", "South Carolina", 0.06},
      {"SD", "South Dakota", 0.045},
      {"TN", "Tennessee", 0.07},
      {"TX", "Texas", 0.0625},
      {"UT", "Utah", 0.0485},
      {"VT", "Vermont", 0.06},
      {"VA", "Virginia", 0.043},
      {"WA", "Washington", 0.065},
      {"WV", "West Virginia", 0.06},
      {"WI", "Wisconsin", 0.05},
      {"WY", "Wyoming", 0.04},
  };
}

}  // namespace

// Built on the first call and kept until the program ends, so pointers into it stay valid. Canada
// and the United States carry 0.0 themselves because their rates sit with the provinces; the
// others have no provinces and hold the rate directly, such as 0.2 for France.
const std::vector<CountryData>& supportedCountries() {
  static const std::vector<CountryData> countries{
      {"CA", "Canada", "CAD", "$", canadianProvinces(), 0.0},
      {"US", "United States", "USD", "$", unitedStates(), 0.0},
      {"GB", "United Kingdom", "GBP", "\u00A3", {}, 0.2},
      {"FR", "France", "EUR", "\u20AC", {}, 0.2},
      {"ES", "Spain", "EUR", "\u20AC", {}, 0.21},
      {"PT", "Portugal", "EUR", "\u20AC", {}, 0.23},
  };
  return countries;
}

// Walks the short list in order. "GB" finds the United Kingdom, while "gb" and "UK" give nullptr.
// The caller must not delete the result.
const CountryData* countryByCode(std::string_view countryCode) {
  for (const auto& country : supportedCountries())
    if (country.countryCode == countryCode) return &country;
  return nullptr;
}

}  // namespace quorvel
