#pragma once

// What the till knows of the current restaurant's store hours.

#include "core/providers/caught_error.h"
#include "core/data/business/store_hours.h"

#include <optional>
#include <variant>

namespace quorvel {

// Complete hours, from the settings or, until they are known, from the device copy.
struct OpeningHoursKnown {
  StoreHours hours;
  bool operator==(const OpeningHoursKnown&) const = default;
};

// The settings are known and hold no complete hours.
struct OpeningHoursMissing {
  bool operator==(const OpeningHoursMissing&) const = default;
};

// Still to come: the settings' error when their read failed, none while they load.
struct OpeningHoursUnknown {
  std::optional<CaughtError> error;
  bool operator==(const OpeningHoursUnknown& other) const {
    return error.has_value() == other.error.has_value() && (!error || error->error == other.error->error);
  }
};

using OpeningHours = std::variant<OpeningHoursKnown, OpeningHoursMissing, OpeningHoursUnknown>;

}  // namespace quorvel
