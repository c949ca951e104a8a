#pragma once

#include "core/fleet/device_check_in.h"
#include "core/providers/providers.h"

#include <memory>

namespace quorvel {

// This device's id, created and kept on first use.
DeviceCheckIn::DeviceIdReader storedDeviceIdReader();
inline const Provider<DeviceCheckIn::DeviceIdReader> deviceIdReaderProvider{
    "deviceIdReaderProvider", [](Ref&) { return storedDeviceIdReader(); }};

// The check-in of the current restaurant, or none while no restaurant is selected. Made when
// first read: it checks in at once and then every 6 hours, and again when the connection comes
// back after a failed attempt; all of it ends when the restaurant changes or the container goes.
std::shared_ptr<DeviceCheckIn> makeDeviceCheckIn(Ref& ref);
inline const Provider<std::shared_ptr<DeviceCheckIn>> deviceCheckInProvider{"deviceCheckInProvider",
                                                                            &makeDeviceCheckIn};

}  // namespace quorvel
