#pragma once

#include "core/providers/provider.h"
#include "features/shifts/models/business_calendar.h"

#include <memory>
#include <optional>

namespace quorvel {

// The system's local zone.
extern const Provider<std::shared_ptr<const WallClockZone>> wallClockZoneProvider;

// A calendar over known store hours and the zone; none while the hours are missing or unknown.
extern const Provider<std::optional<BusinessCalendar>> businessCalendarProvider;

}  // namespace quorvel
