/*
 * Gives container users the same store that forDevice() shares, by reading the process state from
 * its own provider.
 */
#include "core/platform/device_preferences_provider.h"

#include "core/platform/device_preferences.h"
#include "core/providers/process_state.h"

namespace quorvel {

const Provider<std::shared_ptr<DevicePreferences>> devicePreferencesProvider{
    "devicePreferencesProvider",
    [](Ref& ref) { return DevicePreferences::forDevice(*ref.read(processStateProvider)); }};

}  // namespace quorvel
