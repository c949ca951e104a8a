#pragma once

#include <string>

namespace quorvel {

class DevicePreferences;
class ProcessState;

// This till's stable id, "device_" + creation time in milliseconds as lower-case hex + 8 random
// lower-case hex digits. It names the till in the sales file, crash reports, check-ins, print
// claims and training switches.
std::string generateDeviceId();

// The id kept under "print_station_device_id"; a missing or blank one is replaced by a new id,
// stored before it is returned. The store is synchronous, so calls cannot overlap on the UI
// thread and one device never gets two ids.
std::string loadOrCreateDeviceId(DevicePreferences& preferences);
std::string loadOrCreateDeviceId(ProcessState& process);  // the device's own preferences

}  // namespace quorvel
