/*
 * Turns the stored weekday map into opening periods and back, and tells when a weekday opens and
 * closes in minutes after its midnight. Weekdays run from 1 for Monday to 7 for Sunday, matching
 * QDate::dayOfWeek. Reading sorts them into open, closed and unreadable, and whether the hours are
 * complete rests on that split.
 */
#include "features/shifts/models/store_hours.h"

#include <array>
#include <cmath>

namespace quorvel {

namespace {

constexpr std::array<const char*, 7> kWeekdayKeys = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr int kMinutesPerDay = 1440;

// A stored minute: any number, truncated toward zero, within one day.
std::optional<int> minuteOf(const cloud::Value* stored) {
  if (!stored || !stored->isNumber()) return std::nullopt;
  const double truncated = std::trunc(stored->asNumber());
  // The negated range test also refuses NaN, for which both comparisons are false. Truncation has
  // already happened: 1439.9 passes as 1439, -0.5 passes as 0, and 1440 is refused.
  if (!(truncated >= 0 && truncated < kMinutesPerDay)) return std::nullopt;
  return int(truncated);
}

}  // namespace

std::optional<OpeningPeriod> OpeningPeriod::fromMap(const cloud::Value& stored) {
  const cloud::ValueMap* map = stored.mapOrNull();
  if (!map) return std::nullopt;
  const auto open = minuteOf(map->find("open"));
  const auto close = minuteOf(map->find("close"));
  if (!open || !close) return std::nullopt;
  return OpeningPeriod{*open, *close};
}

std::string OpeningPeriod::toString() const {
  return "OpeningPeriod(" + std::to_string(open) + "-" + std::to_string(close) + ")";
}

StoreHours::StoreHours(std::map<int, OpeningPeriod> periods, std::set<int> unreadableWeekdays)
    : periods_(std::move(periods)), unreadable_(std::move(unreadableWeekdays)) {}

StoreHours StoreHours::fromMap(const cloud::Value* stored) {
  const cloud::ValueMap* map = stored ? stored->mapOrNull() : nullptr;
  if (!map) return StoreHours();
  StoreHours hours;
  for (int weekday = 1; weekday <= 7; ++weekday) {
    const cloud::Value* entry = map->find(kWeekdayKeys[weekday - 1]);
    // An absent or null weekday is simply closed, whereas an entry that can't be parsed is
    // recorded as unreadable and makes the whole set incomplete.
    if (!entry || entry->isNull()) continue;
    if (auto period = OpeningPeriod::fromMap(*entry)) {
      hours.periods_.emplace(weekday, *period);
    } else {
      hours.unreadable_.insert(weekday);
    }
  }
  return hours;
}

cloud::ValueMap StoreHours::toMap() const {
  cloud::ValueMap map;
  for (int weekday = 1; weekday <= 7; ++weekday) {
    auto found = periods_.find(weekday);
    if (found == periods_.end()) {
      // A weekday without a period still gets its key, with null, which fromMap reads as closed.
      map.set(kWeekdayKeys[weekday - 1], cloud::Value(nullptr));
    } else {
      cloud::ValueMap period;
      period.set("open", cloud::Value(found->second.open));
      period.set("close", cloud::Value(found->second.close));
      map.set(kWeekdayKeys[weekday - 1], cloud::Value(std::move(period)));
    }
  }
  return map;
}

// At least one open weekday is required because BusinessCalendar steps forward date by date until
// it finds one.
bool StoreHours::isComplete() const { return !periods_.empty() && unreadable_.empty(); }

std::optional<int> StoreHours::openMinutesOn(int weekday) const {
  auto found = periods_.find(weekday);
  if (found == periods_.end()) return std::nullopt;
  return found->second.open;
}

std::optional<int> StoreHours::closeMinutesOn(int weekday) const {
  auto found = periods_.find(weekday);
  if (found == periods_.end()) return std::nullopt;
  const auto& period = found->second;
  // A closing at or before the opening falls on the next date: open 1080 and close 120 (18:00 to
  // 02:00) give 1560. Equal times mean a full day, so 600 and 600 give 2040.
  return period.close > period.open ? period.close : period.close + kMinutesPerDay;
}

}  // namespace quorvel
