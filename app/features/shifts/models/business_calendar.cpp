/*
 * Works out which business day a moment belongs to and when a day opens, closes and must be cashed
 * out. The store hours give minutes by weekday, and the zone turns a date plus minutes into an
 * instant, so clock changes are dealt with there. Day ids become dates on the way in and are
 * formatted again on the way out.
 */
#include "features/shifts/models/business_calendar.h"

#include "core/errors/exceptions.h"
#include "features/shifts/models/day_id.h"

namespace quorvel {

namespace {
constexpr int kMinutesInADay = 1440;
constexpr int kDaysLookedBack = 8;
}  // namespace

BusinessCalendar::BusinessCalendar(StoreHours hours, std::shared_ptr<const WallClockZone> zone)
    : hours_(std::move(hours)), zone_(std::move(zone)) {
  if (!hours_.isComplete()) throw ArgumentError("a business calendar needs complete store hours");
  if (!zone_) throw ArgumentError("a business calendar needs a wall-clock zone");
}

std::optional<Instant> BusinessCalendar::openingOn(QDate date) const {
  const auto minutes = hours_.openMinutesOn(date.dayOfWeek());
  if (!minutes) return std::nullopt;
  return zone_->instantAt(date, *minutes);
}

std::optional<Instant> BusinessCalendar::closingOn(QDate date) const {
  const auto minutes = hours_.closeMinutesOn(date.dayOfWeek());
  if (!minutes) return std::nullopt;
  return zone_->instantAt(date, *minutes);
}

QDate BusinessCalendar::nextServiceDateAfter(QDate date) const {
  // Complete hours have an open weekday, so this ends within seven steps.
  QDate next = date.addDays(1);
  while (!hours_.openMinutesOn(next.dayOfWeek())) next = next.addDays(1);
  return next;
}

std::string BusinessCalendar::newDayAt(Instant now) const {
  const QDate today = zone_->dateOf(now);
  // Yesterday first: a period past midnight still names the day it opened on.
  for (const QDate date : {today.addDays(-1), today}) {
    const auto opening = openingOn(date);
    // With Monday open 18:00 to 02:00, Tuesday 01:00 still falls in Monday's period, while 02:00
    // itself is outside it. closingOn has a value whenever openingOn has, as both look up the same
    // weekday.
    if (opening && *opening <= now && now < *closingOn(date)) return dayIdOf(date);
  }
  const auto todayOpening = openingOn(today);
  // Today's period is already over here, so the next open weekday is named. Before today's
  // opening, or on a closed weekday, the day is today itself.
  if (todayOpening && now >= *todayOpening) return dayIdOf(nextServiceDateAfter(today));
  return dayIdOf(today);
}

Instant BusinessCalendar::closingOf(std::string_view dayId) const {
  const QDate date = readDayId(dayId);
  if (auto closing = closingOn(date)) return *closing;
  return zone_->instantAt(date, kMinutesInADay);
}

Instant BusinessCalendar::nextOpeningAfter(std::string_view dayId) const {
  return *openingOn(nextServiceDateAfter(readDayId(dayId)));
}

CashOutDue BusinessCalendar::cashOutDue(std::string_view dayId, Instant now) const {
  // The next opening is tested first, so it wins over a later closing: Monday open 10:00 to 10:00
  // closes on Tuesday at 10:00, yet a Tuesday opening at 08:00 already forces the cash out.
  if (now >= nextOpeningAfter(dayId)) return CashOutDue::force;
  if (now < closingOf(dayId)) return CashOutDue::notYet;
  return CashOutDue::ask;
}

std::optional<std::string> BusinessCalendar::serviceDayBefore(std::string_view dayId) const {
  QDate date = readDayId(dayId);
  // Seven steps reach every weekday, the day's own last, so complete hours give a result before
  // the loop runs out.
  for (int step = 0; step < kDaysLookedBack; ++step) {
    date = date.addDays(-1);
    if (hours_.openMinutesOn(date.dayOfWeek())) return dayIdOf(date);
  }
  return std::nullopt;
}

std::string BusinessCalendar::serviceDayAfter(std::string_view dayId) const {
  return dayIdOf(nextServiceDateAfter(readDayId(dayId)));
}

}  // namespace quorvel
