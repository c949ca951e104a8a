/*
 * Reads, writes and queries a restaurant's weekly opening hours. Both input forms meet in
 * StoreHours::fromMap: JSON text is first converted to a stored value, so the two follow the same
 * rules. Each weekday ends up as a period, as unreadable, or in neither set, which means closed.
 * Weekdays are numbered 1 to 7, while the key table is indexed from 0, hence the weekday - 1
 * throughout.
 */
#include "core/data/business/store_hours.h"

#include <nlohmann/json.hpp>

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
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. 1439.9
  // truncates to 1439 and passes; 1440 does not.
  if (!(truncated >= 0 && truncated < kMinutesPerDay)) return std::nullopt;
  return int(truncated);
}

// Plain JSON as a stored value: numbers keep whole apart from real; anything the hours never
// hold (booleans, texts, lists) still reads as a value, so fromMap marks the day unreadable.
cloud::Value valueOfPlainJson(const nlohmann::json& json) {
  switch (json.type()) {
    case nlohmann::json::value_t::object: {
      cloud::ValueMap map;
      for (const auto& [key, item] : json.items()) map.set(key, valueOfPlainJson(item));
      return cloud::Value(std::move(map));
    }
    case nlohmann::json::value_t::number_integer:
      return cloud::Value(json.get<std::int64_t>());
    // The JSON parser gives whole numbers without a minus sign as unsigned, so ordinary minutes
    // such as 600 come this way. One above INT64_MAX becomes a real number, because the cast would
    // turn it negative.
    case nlohmann::json::value_t::number_unsigned: {
      const std::uint64_t number = json.get<std::uint64_t>();
      if (number <= std::uint64_t(INT64_MAX)) return cloud::Value(std::int64_t(number));
      return cloud::Value(double(number));
    }
    case nlohmann::json::value_t::number_float:
      return cloud::Value(json.get<double>());
    case nlohmann::json::value_t::string:
      return cloud::Value(json.get<std::string>());
    case nlohmann::json::value_t::boolean:
      return cloud::Value(json.get<bool>());
    case nlohmann::json::value_t::array:
      // The items are dropped: being a list is enough to make a day unreadable.
      return cloud::Value(cloud::ValueArray{});
    default:
      return cloud::Value(nullptr);
  }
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
  // An absent value and one that is not a map both end as a null map, hence empty hours.
  const cloud::ValueMap* map = stored ? stored->mapOrNull() : nullptr;
  if (!map) return StoreHours();
  StoreHours hours;
  for (int weekday = 1; weekday <= 7; ++weekday) {
    const cloud::Value* entry = map->find(kWeekdayKeys[weekday - 1]);
    // Absent or null means closed, which must stay apart from unreadable because isComplete
    // refuses the latter.
    if (!entry || entry->isNull()) continue;
    if (auto period = OpeningPeriod::fromMap(*entry)) {
      hours.periods_.emplace(weekday, *period);
    } else {
      hours.unreadable_.insert(weekday);
    }
  }
  return hours;
}

// The unreadable marks are not written, so reading the result back gives those days as closed.
cloud::ValueMap StoreHours::toMap() const {
  cloud::ValueMap map;
  for (int weekday = 1; weekday <= 7; ++weekday) {
    auto found = periods_.find(weekday);
    if (found == periods_.end()) {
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

std::string StoreHours::toJsonText() const {
  // ordered_json keeps the order of insertion; the plain json type would sort the keys and put
  // "fri" first.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (int weekday = 1; weekday <= 7; ++weekday) {
    auto found = periods_.find(weekday);
    if (found == periods_.end()) {
      json[kWeekdayKeys[weekday - 1]] = nullptr;
    } else {
      json[kWeekdayKeys[weekday - 1]] = {{"open", found->second.open}, {"close", found->second.close}};
    }
  }
  return json.dump();
}

StoreHours StoreHours::fromJsonText(std::string_view text) {
  const cloud::Value value = valueOfPlainJson(nlohmann::json::parse(text));
  return fromMap(&value);
}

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
  // 600 to 1320 gives 1320. 1080 to 120 runs past midnight and gives 120 + 1440 = 1560. 600 to 600
  // gives 2040, a full 24 hours after opening.
  return period.close > period.open ? period.close : period.close + kMinutesPerDay;
}

}  // namespace quorvel
