#pragma once

// What the business-day tests share: hours, a calendar in UTC, and a device copy that counts.

#include "core/platform/device_preferences.h"
#include "features/shifts/data/store_hours_cache.h"
#include "features/shifts/models/business_calendar.h"

#include <QTimeZone>

#include <memory>
#include <optional>
#include <string>

namespace quorvel::testing {

// Every day 10:00 to 22:00.
inline StoreHours tenToTenHours() {
  std::map<int, OpeningPeriod> periods;
  for (int weekday = 1; weekday <= 7; ++weekday) periods[weekday] = {600, 1320};
  return StoreHours(periods);
}

inline BusinessCalendar utcCalendar(StoreHours hours = tenToTenHours()) {
  return BusinessCalendar(std::move(hours), std::make_shared<const LocalWallClockZone>(QTimeZone::utc()));
}

// The device copy over real preferences, counting what the app asks of it.
class CountingStoreHoursCache final : public StoreHoursCache {
 public:
  explicit CountingStoreHoursCache(std::shared_ptr<DevicePreferences> preferences)
      : preferences(preferences), inner_(std::move(preferences)) {}
  void remember(const std::string& businessId, const StoreHours& hours) override {
    ++remembers;
    inner_.remember(businessId, hours);
  }
  std::optional<StoreHours> read(const std::string& businessId) override {
    ++reads;
    return inner_.read(businessId);
  }
  std::shared_ptr<DevicePreferences> preferences;
  int remembers = 0;
  int reads = 0;

 private:
  PrefsStoreHoursCache inner_;
};

}  // namespace quorvel::testing
