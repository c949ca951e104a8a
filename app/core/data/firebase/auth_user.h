#pragma once

#include <string>

namespace quorvel::cloud {

// The signed-in account as this device last heard it from the server.
struct AuthUser {
  std::string uid;
  std::string email;
  bool emailVerified = false;
  std::string displayName;
  bool operator==(const AuthUser&) const = default;
};

}  // namespace quorvel::cloud
