#pragma once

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

}  // namespace quorvel::cloud
