#pragma once

#include "core/platform/instant.h"

#include <optional>
#include <string>

namespace quorvel {

// The business day that is open in the real sales file: the day of the latest cash in, while no
// cash out followed it.
struct OpenDay {
  std::string id;                          // "YYYY-MM-DD"
  std::optional<Instant> cashedInAt;       // none when the event's time does not read back
  std::optional<std::string> cashedInBy;   // the cash-in's actor name, when it names one

  bool operator==(const OpenDay&) const = default;
};

}  // namespace quorvel
