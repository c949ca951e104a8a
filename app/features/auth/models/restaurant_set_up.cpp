/*
 * Turns a restaurant's set-up choices into the owner's user document and rebuilds them from stored
 * records. Writing nests the locale and tax fields under "restaurantSetUp"; reading takes that map
 * back and adds the name from the business record and the id from the caller. The keys written and
 * read must stay the same, or an interrupted set-up can't be read back.
 */
#include "features/auth/models/restaurant_set_up.h"

#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/error_types.h"
#include "core/legal/legal_versions.h"
#include "features/auth/models/legal_acceptance.h"

namespace quorvel {
namespace {

// An absent text is written as null rather than left out; textOrNone reads either form back as
// none.
cloud::Value optionalText(const std::optional<std::string>& text) { return text ? cloud::Value(*text) : cloud::Value(); }

// A text, or none for an absent or null field; anything else doesn't read.
std::optional<std::string> textOrNone(const cloud::ValueMap& map, std::string_view key) {
  const cloud::Value* stored = map.find(key);
  if (!stored || stored->isNull()) return std::nullopt;
  if (const std::string* text = stored->textOrNull()) return *text;
  throw MissingFieldException(std::string(key));
}

}  // namespace

cloud::ValueMap RestaurantSetUp::toUserField() const {
  return cloud::ValueMap{{"countryCode", countryCode},         {"countryName", countryName},
                         {"provinceCode", optionalText(provinceCode)}, {"provinceName", optionalText(provinceName)},
                         {"currencyCode", currencyCode},       {"currencySymbol", currencySymbol},
                         {"taxRate", taxRate}};
}

cloud::ValueMap RestaurantSetUp::ownerUserDoc() const {
  // The business is stored under its owner's uid, so "uid" and "businessId" hold the same value.
  cloud::ValueMap doc{{"uid", businessId},
                      {"email", email},
                      {"businessId", businessId},
                      {"displayName", displayName},
                      {"createdAt", cloud::FieldValue::serverTimestamp()}};
  // The acceptance fields go into the top level of the document, not into a map of their own.
  for (const cloud::MapEntry& entry : legalAcceptanceFields(std::string(currentTermsVersion)))
    doc.set(entry.key, entry.value);
  doc.set("emailVerificationRequired", true);
  doc.set("restaurantSetUp", toUserField());
  return doc;
}

RestaurantSetUp RestaurantSetUp::fromRecords(const cloud::ValueMap& businessData, const std::string& uid,
                                             const cloud::ValueMap& userData) {
  const cloud::Value* stored = userData.find("restaurantSetUp");
  const cloud::ValueMap* setUp = stored ? stored->mapOrNull() : nullptr;
  // Checked before the other fields, so a user document without the map fails under this name and
  // not under one of the map's inner fields.
  if (!setUp) throw MissingFieldException("restaurantSetUp");
  RestaurantSetUp made;
  // Taken from the uid and not from the stored "businessId", in line with ownerUserDoc, which
  // writes one value under both keys.
  made.businessId = uid;
  made.businessName = cloud::requiredString(businessData, "name");
  made.email = cloud::requiredString(userData, "email");
  made.displayName = cloud::requiredString(userData, "displayName");
  made.countryCode = cloud::requiredString(*setUp, "countryCode");
  made.countryName = cloud::requiredString(*setUp, "countryName");
  made.provinceCode = textOrNone(*setUp, "provinceCode");
  made.provinceName = textOrNone(*setUp, "provinceName");
  made.currencyCode = cloud::requiredString(*setUp, "currencyCode");
  made.currencySymbol = cloud::requiredString(*setUp, "currencySymbol");
  made.taxRate = cloud::requiredNumber(*setUp, "taxRate");
  return made;
}

}  // namespace quorvel
