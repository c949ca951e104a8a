#pragma once

// The wall clock that store hours are read against: an instant's offset from UTC, and from it
// the wall-clock reading of an instant and the instant of a wall-clock reading, daylight-saving
// gaps and overlaps included.

#include "core/platform/instant.h"

#include <QDate>
#include <QTimeZone>

#include <chrono>

namespace quorvel {

class WallClockZone {
 public:
  virtual ~WallClockZone() = default;

  // The zone's offset from UTC in force at `instant`.
  virtual std::chrono::seconds offsetAt(Instant instant) const = 0;

  // The wall-clock reading at `instant`, as the instant that shows that reading in UTC.
  Instant wallOf(Instant instant) const;
  QDate dateOf(Instant instant) const;
  // When the wall clock shows `date` at `minutes` after its midnight (1440 and more fall on the
  // following date). A reading that occurs twice gives the later occurrence; one that never
  // occurs (a spring-forward gap) gives the moment of the change.
  Instant instantAt(QDate date, int minutes) const;
};

// A zone of the operating system's data: the system's local zone by default, or any named one.
class LocalWallClockZone final : public WallClockZone {
 public:
  LocalWallClockZone() : zone_(QTimeZone::systemTimeZone()) {}
  explicit LocalWallClockZone(QTimeZone zone) : zone_(std::move(zone)) {}

  std::chrono::seconds offsetAt(Instant instant) const override;
  const QTimeZone& timeZone() const { return zone_; }

 private:
  QTimeZone zone_;
};

}  // namespace quorvel
