#pragma once

// The device copy of each restaurant's store hours ("store_hours::" + business id), so business
// days can be worked out while the settings load or can't be reached.

#include "core/providers/provider.h"
#include "core/data/business/store_hours.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class DevicePreferences;

inline constexpr const char* kStoreHoursKeyPrefix = "store_hours::";

class StoreHoursCache {
 public:
  virtual ~StoreHoursCache() = default;
  // Writes the hours' JSON text, only when it differs from the text stored now.
  virtual void remember(const std::string& businessId, const StoreHours& hours) = 0;
  // The kept hours when there are some and they are complete; text that is not JSON throws.
  virtual std::optional<StoreHours> read(const std::string& businessId) = 0;
};

class PrefsStoreHoursCache final : public StoreHoursCache {
 public:
  explicit PrefsStoreHoursCache(std::shared_ptr<DevicePreferences> preferences);
  void remember(const std::string& businessId, const StoreHours& hours) override;
  std::optional<StoreHours> read(const std::string& businessId) override;

 private:
  std::shared_ptr<DevicePreferences> preferences_;
};

// Over the device's own preferences; tests replace it.
extern const Provider<std::shared_ptr<StoreHoursCache>> storeHoursCacheProvider;

}  // namespace quorvel
