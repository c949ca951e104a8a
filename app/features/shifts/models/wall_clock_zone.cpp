/*
 * Converts between instants and wall-clock readings for a zone known only by its offset at a given
 * instant. Reading the clock adds that offset; going back must first find which offset applied, so
 * it tries those in force a day before and a day after.
 */
#include "features/shifts/models/wall_clock_zone.h"

#include <QDateTime>

namespace quorvel {

namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;
const QDate kEpochDate(1970, 1, 1);

std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  // Integer division rounds toward zero, so times before 1970 need a step down: -1 microsecond
  // belongs to day -1, not day 0.
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

Instant minusOffset(Instant wall, std::chrono::seconds offset) {
  return wall.minus(std::chrono::duration_cast<Instant::Micros>(offset));
}

}  // namespace

Instant WallClockZone::wallOf(Instant instant) const {
  return instant.plus(std::chrono::duration_cast<Instant::Micros>(offsetAt(instant)));
}

QDate WallClockZone::dateOf(Instant instant) const {
  return kEpochDate.addDays(floorDivide(wallOf(instant).microsSinceEpoch(), kMicrosPerDay));
}

Instant WallClockZone::instantAt(QDate date, int minutes) const {
  const Instant wall = Instant::fromMicrosSinceEpoch(kEpochDate.daysTo(date) * kMicrosPerDay +
                                                     std::int64_t(minutes) * 60'000'000LL);
  // The offsets a day either side: at most one change lies between them.
  const auto before = offsetAt(wall.minus(Instant::Micros(kMicrosPerDay)));
  const auto after = offsetAt(wall.plus(Instant::Micros(kMicrosPerDay)));
  const Instant withBefore = minusOffset(wall, before);
  const Instant withAfter = minusOffset(wall, after);
  if (before == after) return withBefore;
  const bool beforeHolds = offsetAt(withBefore) == before;
  const bool afterHolds = offsetAt(withAfter) == after;
  // The clock shows this reading twice. When the offset drops from +2 h to +1 h at 01:00 UTC,
  // 02:30 occurs at 00:30 and at 01:30 UTC, and 01:30 is returned.
  if (beforeHolds && afterHolds) return std::max(withBefore, withAfter);
  if (beforeHolds) return withBefore;
  if (afterHolds) return withAfter;
  // In a gap: the first microsecond at which the later offset is in force.
  std::int64_t low = std::min(withBefore, withAfter).microsSinceEpoch();
  std::int64_t high = std::max(withBefore, withAfter).microsSinceEpoch();
  // The low end keeps the earlier offset and the high end the later one until they are adjacent.
  // With +1 h becoming +2 h at 01:00 UTC, the skipped reading 02:30 starts the search between
  // 00:30 and 01:30 and ends it at 01:00 UTC.
  while (high - low >= 2) {
    const std::int64_t middle = low + (high - low) / 2;
    if (offsetAt(Instant::fromMicrosSinceEpoch(middle)) == after) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return Instant::fromMicrosSinceEpoch(high);
}

std::chrono::seconds LocalWallClockZone::offsetAt(Instant instant) const {
  return std::chrono::seconds(
      zone_.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(instant.millisSinceEpoch(), QTimeZone::utc())));
}

}  // namespace quorvel
