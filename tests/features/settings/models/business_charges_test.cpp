/*
 * Checks how the texts and choices of a business settings form become stored charges. One test
 * covers which province each country accepts. The others pass a country, a province and two texts
 * to deriveBusinessCharges and look at the parsed rates, at the order in which problems are
 * reported, at the province entry that is kept and at the upper limit of the bag fee.
 */
#include "features/settings/models/business_charges.h"

#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvel {
namespace {

// The lookup result is dereferenced without a check, so only codes that the country table knows
// may be passed.
const CountryData& country(const char* code) { return *countryByCode(code); }

// Throws on an unknown code, so a mistyped case fails loudly instead of quietly testing with no
// province.
ProvinceData provinceOf(const char* countryCode, const char* provinceCode) {
  for (const auto& p : country(countryCode).provinces)
    if (p.provinceCode == provinceCode) return p;
  throw std::logic_error("no such province");
}

// An empty problem means the choice is accepted. The wording follows the chosen country, so the US
// asks for a state and Canada for a province, even when the province given belongs to the other
// one.
TEST(ProvinceProblemTest, AsksForTheCountrysOwnStateOrProvince) {
  struct Case {
    const char* country;
    std::optional<ProvinceData> province;
    std::optional<QString> problem;
  };
  const Case cases[] = {
      {"GB", std::nullopt, std::nullopt},
      {"GB", provinceOf("CA", "ON"), std::nullopt},  // a country without provinces ignores one
      {"US", std::nullopt, QStringLiteral("Choose a state.")},
      {"CA", std::nullopt, QStringLiteral("Choose a province.")},
      {"CA", provinceOf("US", "NY"), QStringLiteral("Choose a province.")},
      {"CA", provinceOf("US", "CA"), QStringLiteral("Choose a province.")},  // California is no Canadian code
      {"US", provinceOf("CA", "ON"), QStringLiteral("Choose a state.")},
      {"CA", provinceOf("CA", "QC"), std::nullopt},
      {"CA", ProvinceData{"ON", "Renamed", 0.5}, std::nullopt},  // compared by code only
  };
  for (const auto& c : cases)
    EXPECT_EQ(provinceProblem(country(c.country), c.province), c.problem)
        << c.country << " " << (c.province ? c.province->provinceCode : "none");
}

TEST(DeriveBusinessChargesTest, ReadsTheTaxRateAndBagFeeTexts) {
  struct Case {
    const char* tax;
    const char* bag;
    double taxRate;
    double bagFee;
  };
  const Case cases[] = {
      {"13%", "", 0.13, 0},        {" 13 ", "2", 0.13, 2},          {"1,5", "0.255", 0.015, 0.26},
      {"", "0.25", 0, 0.25},       {"150", "", 1.5, 0},             {"14.975", "0,1", 0.14975, 0.1},
      {"%20%", " 1.005 ", 0.2, 1.01}, {"0", "0", 0, 0},
  };
  for (const auto& c : cases) {
    // The bag text comes first and the tax text last, and swapping them would still compile. GB
    // has no provinces, so only the texts matter here.
    const auto charges = deriveBusinessCharges(c.bag, country("GB"), std::nullopt, c.tax);
    EXPECT_DOUBLE_EQ(charges.taxRate, c.taxRate) << c.tax;
    EXPECT_DOUBLE_EQ(charges.bagFeePerBag, c.bagFee) << c.bag;
  }
}

// Problems are looked for in the order country, province, tax, bag fee, and only the first is
// reported. The first row is wrong in all of them and still says only "Choose a country."
TEST(DeriveBusinessChargesTest, RefusesWithTheFirstProblemInOrder) {
  const QString taxText = QStringLiteral("Enter a tax rate like 20, or leave it empty for no tax.");
  const QString bagText = QStringLiteral("Enter a bag fee like 0.25, or leave it empty for no bag charge.");
  struct Case {
    std::optional<CountryData> country;
    std::optional<ProvinceData> province;
    const char* tax;
    const char* bag;
    QString message;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "x", "-1", QStringLiteral("Choose a country.")},
      {country("US"), std::nullopt, "x", "-1", QStringLiteral("Choose a state.")},
      {country("CA"), std::nullopt, "13", "", QStringLiteral("Choose a province.")},
      {country("GB"), std::nullopt, "-1", "", taxText},
      {country("GB"), std::nullopt, "twenty", "", taxText},
      {country("GB"), std::nullopt, "abc", "-2", taxText},  // both bad: the tax rate's text only
      {country("GB"), std::nullopt, "20", "-0.5", bagText},
      {country("GB"), std::nullopt, "20", "bag", bagText},
  };
  for (const auto& c : cases) {
    try {
      deriveBusinessCharges(c.bag, c.country, c.province, c.tax);
      // Reached only when nothing was thrown; without it, a row that was wrongly accepted would
      // pass unnoticed.
      ADD_FAILURE() << "accepted " << c.tax << " / " << c.bag;
    } catch (const FriendlyMessageException& e) {
      EXPECT_EQ(QString::fromStdString(e.what()), c.message) << c.tax << " / " << c.bag;
    }
  }
}

TEST(DeriveBusinessChargesTest, KeepsTheCountrysOwnProvinceEntry) {
  // Only the code QC is used from this entry. The name and the zero rate are replaced by those in
  // the country table.
  const auto inCanada = deriveBusinessCharges("", country("CA"), ProvinceData{"QC", "Typed elsewhere", 0}, "14.975");
  ASSERT_TRUE(inCanada.province);
  EXPECT_EQ(*inCanada.province, provinceOf("CA", "QC"));
  EXPECT_EQ(inCanada.country, country("CA"));

  const auto inBritain = deriveBusinessCharges("", country("GB"), provinceOf("CA", "ON"), "20");
  EXPECT_FALSE(inBritain.province);
}

// The limit is exact: 9000000000 passes and one more is refused. The refusal expected here is an
// ArgumentError, not the FriendlyMessageException of the tests above.
TEST(DeriveBusinessChargesTest, ABagFeeBeyondTheMoneyRangeIsRefusedByTheMoney) {
  EXPECT_NO_THROW(deriveBusinessCharges("9000000000", country("GB"), std::nullopt, "20"));
  EXPECT_THROW(deriveBusinessCharges("9000000001", country("GB"), std::nullopt, "20"), ArgumentError);
}

}  // namespace
}  // namespace quorvel
