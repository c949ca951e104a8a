/*
 * Judges the device clock by a measured offset, or by the newest event when there is none.
 */
#include "core/platform/device_health.h"

namespace quorvel {

ClockVerdict clockVerdictOf(std::optional<Instant> newestEventAt, Instant now,
                            std::optional<std::chrono::microseconds> serverOffset) {
  if (serverOffset) {
    const auto magnitude = serverOffset->count() < 0 ? -*serverOffset : *serverOffset;
    return magnitude > clockTolerance ? ClockVerdict::clockOffServer : ClockVerdict::clockRight;
  }
  // With now at 12:00:00, an event at 12:05:00 still passes and one at 12:05:01 does not.
  if (newestEventAt && *newestEventAt > now.plus(clockTolerance)) return ClockVerdict::clockBehindRecords;
  return ClockVerdict::clockRight;
}

}  // namespace quorvel
