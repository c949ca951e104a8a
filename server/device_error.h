#pragma once

// What a device is told of a failure, one rule for answers and listener errors: the engine's own
// refusals go as they are; a failure of the database or of the program itself is logged here
// and told only by its code, since its text may show the database's statements, names or
// addresses.

#include <exception>
#include <string>
#include <utility>

namespace quorvel::cloudserver {

// A token that was good once (expired, or its session or account ended) is answered with this
// and "unauthenticated", so the device renews it and asks again.
inline constexpr const char* kSessionExpired = "Your session has expired. Sign in again.";

// The code and text for `error`, which happened while doing `what` (logged when hidden).
std::pair<std::string, std::string> deviceFacing(const std::exception& error, const std::string& what);

}  // namespace quorvel::cloudserver
