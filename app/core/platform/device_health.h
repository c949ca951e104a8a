#pragma once

#include "core/platform/instant.h"

#include <chrono>
#include <optional>

namespace quorvel {

// Whether the device clock can be trusted; the shell's health banner shows it.
enum class ClockVerdict {
  clockRight,          // nothing is known to be wrong
  clockOffServer,      // the last measured offset from the server is over 300 seconds either way
  clockBehindRecords,  // no offset known, and the newest sales event is over 300 seconds ahead of now
};

inline constexpr std::chrono::microseconds clockTolerance = std::chrono::seconds(300);

// A known server offset decides alone (exactly 300 seconds is still right); without one, the
// newest sealed sales event may show that the clock went back.
ClockVerdict clockVerdictOf(std::optional<Instant> newestEventAt, Instant now,
                            std::optional<std::chrono::microseconds> serverOffset);

}  // namespace quorvel
