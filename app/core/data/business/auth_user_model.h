#pragma once

#include "core/data/firestore/value.h"

#include <optional>
#include <string>

namespace quorvel {

// The app's reading of a person's user document (users/<uid>).
struct AuthUserModel {
  std::string uid;
  std::string email;
  std::string businessId;
  std::optional<std::string> acceptedTermsVersion;
  std::optional<std::string> acceptedPrivacyVersion;

  // "email" and "businessId" must hold more than blanks (kept as stored), else
  // MissingFieldException; an accepted version that is not a non-empty text reads as none.
  static AuthUserModel fromMap(const std::string& uid, const cloud::ValueMap& data);

  bool operator==(const AuthUserModel&) const = default;
};

}  // namespace quorvel
