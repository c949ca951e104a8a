/*
 * Builds a device id from the clock and random digits, and keeps the first one in the preferences
 * store so that later calls return it.
 */
#include "core/platform/device_id.h"

#include "core/platform/clock.h"
#include "core/platform/device_preferences.h"

#include <QRandomGenerator>

#include <cctype>
#include <cstdio>

namespace quorvel {
namespace {

constexpr const char* kDeviceIdKey = "print_station_device_id";

bool isBlank(const std::string& text) {
  for (const char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string generateDeviceId() {
  char buffer[64];
  // The hex is not padded: 1000 ms gives "device_3e8" before the random digits.
  std::snprintf(buffer, sizeof buffer, "device_%llx",
                static_cast<unsigned long long>(Clock::current().now().millisSinceEpoch()));
  std::string id = buffer;
  // Each digit drawn on its own from the system's secure source.
  for (int i = 0; i < 8; ++i) id += "0123456789abcdef"[QRandomGenerator::system()->bounded(16)];
  return id;
}

std::string loadOrCreateDeviceId(DevicePreferences& preferences) {
  // A value of another kind makes getString throw, so it is not replaced by a new id.
  if (const auto stored = preferences.getString(kDeviceIdKey); stored && !isBlank(*stored)) return *stored;
  const std::string id = generateDeviceId();
  // If this write throws, the caller gets no id that was never stored.
  preferences.setString(kDeviceIdKey, id);
  return id;
}

std::string loadOrCreateDeviceId(ProcessState& process) {
  return loadOrCreateDeviceId(*DevicePreferences::forDevice(process));
}

}  // namespace quorvel
