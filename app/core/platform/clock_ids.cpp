/*
 * Hands out clock-based ids that keep rising even when the clock stands still or steps back.
 */
#include "core/platform/clock_ids.h"

#include "core/platform/clock.h"

#include <algorithm>
#include <atomic>

namespace quorvel {

std::int64_t nextClockIdMicros() {
  static std::atomic<std::int64_t> last{0};
  const std::int64_t now = Clock::current().now().microsSinceEpoch();
  std::int64_t previous = last.load();
  std::int64_t next = 0;
  do {
    // With last at 1000 and now at 990 this gives 1001; a failed exchange reloads previous and
    // recomputes.
    next = std::max(now, previous + 1);
  } while (!last.compare_exchange_weak(previous, next));
  return next;
}

std::string nextClockId(const std::string& prefix) { return prefix + std::to_string(nextClockIdMicros()); }

}  // namespace quorvel
