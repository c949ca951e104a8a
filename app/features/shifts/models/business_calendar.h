#pragma once

// Business days from complete store hours and the wall clock. A day is named by the date it
// opens on and runs from that date's opening to its closing, so a period past midnight belongs
// to the date it opened on.

#include "core/platform/instant.h"
#include "core/data/business/store_hours.h"
#include "features/shifts/models/wall_clock_zone.h"

#include <QDate>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The cash-out phase of an open day: not closed yet, closed (cash out offered), or the next day
// has opened (cash out required).
enum class CashOutDue { notYet, ask, force };

class BusinessCalendar {
 public:
  // Throws ArgumentError("a business calendar needs complete store hours").
  BusinessCalendar(StoreHours hours, std::shared_ptr<const WallClockZone> zone);

  const StoreHours& hours() const { return hours_; }
  const WallClockZone& zone() const { return *zone_; }

  // Every operation taking a day id throws ArgumentError("not a YYYY-MM-DD day") for one that
  // doesn't read as a date.

  // The day a cash in at `now` opens.
  std::string newDayAt(Instant now) const;
  // When the day closes; a closed weekday closes at the wall-clock midnight ending it.
  Instant closingOf(std::string_view dayId) const;
  // The opening of the first open day after that date.
  Instant nextOpeningAfter(std::string_view dayId) const;
  CashOutDue cashOutDue(std::string_view dayId, Instant now) const;
  // The nearest earlier open day within eight days, or none.
  std::optional<std::string> serviceDayBefore(std::string_view dayId) const;
  std::string serviceDayAfter(std::string_view dayId) const;

  // Equal hours and the same zone object.
  bool operator==(const BusinessCalendar& other) const { return hours_ == other.hours_ && zone_ == other.zone_; }

 private:
  std::optional<Instant> openingOn(QDate date) const;
  std::optional<Instant> closingOn(QDate date) const;
  QDate nextServiceDateAfter(QDate date) const;

  StoreHours hours_;
  std::shared_ptr<const WallClockZone> zone_;
};

}  // namespace quorvel
