#pragma once

#include "core/platform/instant.h"

#include <optional>
#include <string>

namespace quorvel::cloud {

// Who sends a request to the server: the signed-in account of the device, or nobody.
struct RequestAuth {
  std::string uid;
  std::string email;
  bool emailVerified = false;
  bool operator==(const RequestAuth&) const = default;
};

using MaybeAuth = std::optional<RequestAuth>;

// What a checked ID token proved: the caller, the session it names (its hash) and when it
// expires.
struct VerifiedToken {
  RequestAuth auth;
  std::string sessionHash;
  Instant expires;
};

}  // namespace quorvel::cloud
