/*
 * Turns the country, province and two typed texts of the form into one checked BusinessCharges
 * value. The province is matched by code in a single lookup that both the form's check and the
 * final derivation use, so the two agree on what counts as valid.
 */
#include "features/settings/models/business_charges.h"

#include "core/errors/exceptions.h"
#include "core/format/decimal_input.h"
#include "core/format/money.h"

#include <algorithm>

namespace quorvel {
namespace {

// The pointer leads into `country.provinces`, so it holds only while that country lives unchanged.
// Null when no province is given or its code is not in the list.
const ProvinceData* ownProvince(const CountryData& country, const std::optional<ProvinceData>& province) {
  if (!province) return nullptr;
  const auto found = std::find_if(country.provinces.begin(), country.provinces.end(),
                                  [&](const ProvinceData& p) { return p.provinceCode == province->provinceCode; });
  return found == country.provinces.end() ? nullptr : &*found;
}

}  // namespace

QString provinceLabel(const CountryData& country) {
  return country.countryCode == "US" ? QStringLiteral("State") : QStringLiteral("Province");
}

std::optional<QString> provinceProblem(const CountryData& country, const std::optional<ProvinceData>& province) {
  if (!country.hasProvinces() || ownProvince(country, province)) return std::nullopt;
  return QStringLiteral("Choose a %1.").arg(provinceLabel(country).toLower());
}

BusinessCharges deriveBusinessCharges(const QString& bagFeeText, const std::optional<CountryData>& country,
                                      const std::optional<ProvinceData>& province, const QString& taxRateText) {
  if (!country) throw FriendlyMessageException("Choose a country.");
  if (const auto problem = provinceProblem(*country, province)) throw FriendlyMessageException(problem->toStdString());
  const ProvinceData* kept = ownProvince(*country, province);
  const auto [bagFee, taxPercent] = readChargeFields(bagFeeText, taxRateText);
  BusinessCharges charges;
  charges.country = *country;
  // A country without provinces passes the check above whatever province came along; the lookup
  // then finds nothing and the field stays unset.
  if (kept) charges.province = *kept;
  charges.taxRate = taxPercent / 100.0;
  charges.bagFeePerBag = Money::round(bagFee);
  return charges;
}

}  // namespace quorvel
