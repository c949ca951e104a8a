/*
 * Builds the store's calendar from the opening hours and the local zone, and rebuilds it when
 * either watched provider changes.
 */
#include "features/shifts/providers/business_calendar_providers.h"

#include "features/shifts/providers/opening_hours_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<const WallClockZone>> wallClockZoneProvider{
    "wallClockZoneProvider",
    [](Ref&) -> std::shared_ptr<const WallClockZone> { return std::make_shared<const LocalWallClockZone>(); }};

const Provider<std::optional<BusinessCalendar>> businessCalendarProvider{
    "businessCalendarProvider", [](Ref& ref) -> std::optional<BusinessCalendar> {
      const OpeningHours hours = ref.watch(openingHoursProvider);
      const auto* known = std::get_if<OpeningHoursKnown>(&hours);
      // Missing and unknown hours both end here, so callers get no calendar instead of one on
      // guessed hours.
      if (!known) return std::nullopt;
      return BusinessCalendar(known->hours, ref.watch(wallClockZoneProvider));
    }};

}  // namespace quorvel
