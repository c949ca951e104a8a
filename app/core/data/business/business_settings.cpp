/*
 * Turns a settings document's map into a BusinessSettings value. Fields are read one after another
 * and the first bad one throws, so a caller gets complete settings or none. Store hours are the
 * exception: their reader is lenient.
 */
#include "core/data/business/business_settings.h"

#include "core/data/firestore/tolerant_parse.h"

namespace quorvel {

namespace {

// Absent or null gives none; any other kind than a text throws the value's own type error.
std::optional<std::string> optionalText(const cloud::ValueMap& data, std::string_view key) {
  const cloud::Value* stored = data.find(key);
  if (!stored || stored->isNull()) return std::nullopt;
  return stored->asText();
}

// A missing fee means no charge: absent or null gives 0.0, a stored 2.5 gives 2.5.
double optionalAmount(const cloud::ValueMap& data, std::string_view key) {
  const cloud::Value* stored = data.find(key);
  if (!stored || stored->isNull()) return 0.0;
  return stored->asNumber();
}

}  // namespace

BusinessSettings BusinessSettings::fromMap(const cloud::ValueMap& data) {
  BusinessSettings settings;
  settings.countryCode = cloud::requiredString(data, "countryCode");
  settings.countryName = cloud::requiredString(data, "countryName");
  settings.currencyCode = cloud::requiredString(data, "currencyCode");
  settings.currencySymbol = cloud::requiredString(data, "currencySymbol");
  settings.taxRate = cloud::requiredNumber(data, "taxRate");
  settings.provinceCode = optionalText(data, "provinceCode");
  settings.provinceName = optionalText(data, "provinceName");
  settings.deliveryFee = optionalAmount(data, "deliveryFee");
  settings.bagFeePerBag = optionalAmount(data, "bagFeePerBag");
  // find may give nullptr here, which StoreHours::fromMap accepts; unreadable hours do not fail
  // the other settings.
  settings.storeHours = StoreHours::fromMap(data.find("storeHours"));
  return settings;
}

}  // namespace quorvel
