/*
 * Keeps each business's store hours as JSON text in the device preferences, one key per business
 * id. Hours are compared as text on the way in and parsed again on the way out.
 */
#include "features/shifts/data/store_hours_cache.h"

#include "core/platform/device_preferences.h"
#include "core/providers/process_state.h"

namespace quorvel {

PrefsStoreHoursCache::PrefsStoreHoursCache(std::shared_ptr<DevicePreferences> preferences)
    : preferences_(std::move(preferences)) {}

void PrefsStoreHoursCache::remember(const std::string& businessId, const StoreHours& hours) {
  const std::string key = kStoreHoursKeyPrefix + businessId;
  const std::string text = hours.toJsonText();
  if (preferences_->getString(key) == text) return;
  preferences_->setString(key, text);
}

std::optional<StoreHours> PrefsStoreHoursCache::read(const std::string& businessId) {
  const auto text = preferences_->getString(kStoreHoursKeyPrefix + businessId);
  if (!text) return std::nullopt;
  StoreHours hours = StoreHours::fromJsonText(*text);
  // Hours with no open weekday, or with an unreadable one, count as no copy at all, since
  // BusinessCalendar's constructor throws on them.
  if (!hours.isComplete()) return std::nullopt;
  return hours;
}

const Provider<std::shared_ptr<StoreHoursCache>> storeHoursCacheProvider{
    "storeHoursCacheProvider",
    [](Ref& ref) -> std::shared_ptr<StoreHoursCache> {
      return std::make_shared<PrefsStoreHoursCache>(DevicePreferences::forDevice(*ref.read(processStateProvider)));
    }};

}  // namespace quorvel
