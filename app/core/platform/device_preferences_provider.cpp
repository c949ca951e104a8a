#include "core/platform/device_preferences_provider.h"

#include "core/platform/device_preferences.h"

namespace quorvel {

const Provider<std::shared_ptr<DevicePreferences>> devicePreferencesProvider{
    "devicePreferencesProvider", [](Ref&) { return DevicePreferences::forDevice(); }};

}  // namespace quorvel
