#pragma once

// Whether this device may hold the current restaurant's sales. TillOpen says only that the
// device check passed, nothing about an open day.

#include "core/providers/caught_error.h"

#include <optional>
#include <string>
#include <variant>

namespace quorvel {

struct TillOpen {
  bool operator==(const TillOpen&) const = default;
};
struct TillWaiting {
  bool operator==(const TillWaiting&) const = default;
};
struct TillCheckFailed {
  CaughtError error;
  bool operator==(const TillCheckFailed& other) const { return error.error == other.error.error; }
};
struct TillOnAnotherRestaurantsDevice {
  bool operator==(const TillOnAnotherRestaurantsDevice&) const = default;
};

using TillAccess = std::variant<TillOpen, TillWaiting, TillCheckFailed, TillOnAnotherRestaurantsDevice>;

inline constexpr const char* kAnotherRestaurantsDeviceMessage = "This device is set up for another restaurant.";

// The text that refuses a sales action, none when the till is open; a failed check throws its
// own error.
std::optional<std::string> tillRefusal(const TillAccess& access);

}  // namespace quorvel
