#pragma once

// The business day as the till sees it at one moment: the time, the calendar (none while the
// store hours are missing or loading) and the open day (none while no day is open).

#include "core/platform/instant.h"
#include "features/shifts/models/business_calendar.h"

#include <optional>
#include <string>

namespace quorvel {

struct BusinessToday {
  Instant now;
  std::optional<BusinessCalendar> calendar;
  std::optional<std::string> openDayId;

  // notYet without a calendar or an open day.
  CashOutDue cashOut() const {
    if (!calendar || !openDayId) return CashOutDue::notYet;
    return calendar->cashOutDue(*openDayId, now);
  }

  bool operator==(const BusinessToday&) const = default;
};

}  // namespace quorvel
