/*
 * Checks the built-in country table: lookup by code, tax rates, and the order and number of
 * provinces. Several checks go by position, so inserting or moving an entry breaks them.
 */
#include "core/data/countries/country_data.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(CountryData, FindsCountriesByExactCode) {
  ASSERT_EQ(supportedCountries().size(), 6u);
  // Lookup is case-sensitive, and an unknown code gives a null pointer that callers must test
  // before use.
  EXPECT_EQ(countryByCode("ca"), nullptr);
  EXPECT_EQ(countryByCode("XX"), nullptr);
  const CountryData* canada = countryByCode("CA");
  ASSERT_NE(canada, nullptr);
  EXPECT_TRUE(canada->hasProvinces());
  EXPECT_EQ(canada->provinces.size(), 13u);
  EXPECT_EQ(canada->provinces[10].provinceCode, "QC");
  EXPECT_DOUBLE_EQ(canada->provinces[10].defaultTaxRate, 0.14975);
  const CountryData* britain = countryByCode("GB");
  ASSERT_NE(britain, nullptr);
  EXPECT_FALSE(britain->hasProvinces());
  EXPECT_EQ(britain->currencySymbol, "\u00a3");
  EXPECT_DOUBLE_EQ(countryByCode("PT")->defaultTaxRate, 0.23);
}

// Fifty states and the District make 51. DC at index 7 moves later states down by one, which puts
// Minnesota, 23rd by name, at index 23.
TEST(CountryData, StatesFollowTheirOrderWithTheDistrictAfterConnecticut) {
  const auto& states = countryByCode("US")->provinces;
  ASSERT_EQ(states.size(), 51u);
  EXPECT_EQ(states[6].provinceCode, "CT");
  EXPECT_EQ(states[7].provinceCode, "DC");
  EXPECT_EQ(states.back().provinceCode, "WY");
  EXPECT_DOUBLE_EQ(states[23].defaultTaxRate, 0.06875);  // Minnesota
}

}  // namespace
}  // namespace quorvel
