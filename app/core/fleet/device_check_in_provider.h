#pragma once

#include "core/fleet/device_check_in.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"

#include <memory>

namespace quorvel {

// This device's id, created and kept on first use in the preferences of `process`.
DeviceCheckIn::DeviceIdReader storedDeviceIdReader(std::shared_ptr<ProcessState> process);
inline const Provider<DeviceCheckIn::DeviceIdReader> deviceIdReaderProvider{
    "deviceIdReaderProvider", [](Ref& ref) { return storedDeviceIdReader(ref.read(processStateProvider)); }};

// The check-in of the current restaurant, or none while no restaurant is selected. Made when
// first read: it checks in at once and then every 6 hours, and again when the connection comes
// back after a failed attempt; all of it ends when the restaurant changes or the container goes.
std::shared_ptr<DeviceCheckIn> makeDeviceCheckIn(Ref& ref);
inline const Provider<std::shared_ptr<DeviceCheckIn>> deviceCheckInProvider{"deviceCheckInProvider",
                                                                            &makeDeviceCheckIn};

}  // namespace quorvel
