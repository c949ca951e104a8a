/*
 * Builds the fields that record an acceptance and decides from the stored versions whether to ask
 * for one. The privacy version only has to be present, while an owner's terms version can also be
 * compared with the current one.
 */
#include "features/auth/models/legal_acceptance.h"

#include "core/legal/legal_versions.h"

namespace quorvel {
namespace {

bool missing(const std::optional<std::string>& version) { return !version || version->empty(); }

}  // namespace

cloud::ValueMap legalAcceptanceFields(const std::optional<std::string>& termsVersion) {
  cloud::ValueMap fields;
  // Without a terms version the key is left out, not written as an empty text.
  if (termsVersion) fields.set("acceptedTermsVersion", *termsVersion);
  fields.set("acceptedPrivacyVersion", currentPrivacyVersion);
  fields.set("acceptedAt", cloud::FieldValue::serverTimestamp());
  return fields;
}

bool legalAcceptanceNeeded(const std::optional<std::string>& acceptedPrivacyVersion,
                           const std::optional<std::string>& acceptedTermsVersion, bool isOwnerAccount,
                           bool termsChangeRequiresReacceptance) {
  if (missing(acceptedPrivacyVersion)) return true;
  if (!isOwnerAccount) return false;
  if (missing(acceptedTermsVersion)) return true;
  if (!termsChangeRequiresReacceptance) return false;
  // The dereference relies on the missing check above having returned for an absent version.
  return *acceptedTermsVersion != currentTermsVersion;
}

}  // namespace quorvel
