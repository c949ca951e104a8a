#pragma once

// A new restaurant's locale and tax choices, kept in the owner's user document so that an
// interrupted set-up can be finished from the server's copies.

#include "core/data/firestore/value.h"

#include <optional>
#include <string>

namespace quorvel {

struct RestaurantSetUp {
  std::string businessId;  // the owner's uid
  std::string businessName;
  std::string email;
  std::string displayName;
  std::string countryCode;
  std::string countryName;
  std::optional<std::string> provinceCode;
  std::optional<std::string> provinceName;
  std::string currencyCode;
  std::string currencySymbol;
  double taxRate = 0;  // a fraction: 0.13 for 13 %

  // The "restaurantSetUp" map of the user document (a missing province stored as null).
  cloud::ValueMap toUserField() const;
  // The owner's user document at registration: uid, email, businessId, displayName, createdAt,
  // the acceptance fields with the current terms, emailVerificationRequired, restaurantSetUp.
  cloud::ValueMap ownerUserDoc() const;

  // From the server's copies: the user document's "restaurantSetUp" must be a map, the
  // restaurant's "name", the user's email and displayName, then the map's fields (a province
  // text or null). MissingFieldException names the first field that doesn't read.
  static RestaurantSetUp fromRecords(const cloud::ValueMap& businessData, const std::string& uid,
                                     const cloud::ValueMap& userData);

  bool operator==(const RestaurantSetUp&) const = default;
};

}  // namespace quorvel
