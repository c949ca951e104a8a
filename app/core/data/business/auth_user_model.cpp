/*
 * Builds a user model from a stored document's fields, reading the email and business id as
 * required and the two accepted versions as optional.
 */
#include "core/data/business/auth_user_model.h"

#include "core/data/firestore/tolerant_parse.h"

namespace quorvel {

namespace {

// A missing key, a value without text and an empty string all give nullopt, so callers meet a
// single form of absence.
std::optional<std::string> acceptedVersion(const cloud::ValueMap& data, std::string_view key) {
  const cloud::Value* stored = data.find(key);
  const std::string* text = stored ? stored->textOrNull() : nullptr;
  if (!text || text->empty()) return std::nullopt;
  return *text;
}

}  // namespace

AuthUserModel AuthUserModel::fromMap(const std::string& uid, const cloud::ValueMap& data) {
  AuthUserModel user;
  user.uid = uid;
  user.email = cloud::requiredString(data, "email");
  user.businessId = cloud::requiredString(data, "businessId");
  user.acceptedTermsVersion = acceptedVersion(data, "acceptedTermsVersion");
  user.acceptedPrivacyVersion = acceptedVersion(data, "acceptedPrivacyVersion");
  return user;
}

}  // namespace quorvel
