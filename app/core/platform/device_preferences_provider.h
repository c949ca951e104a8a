#pragma once

#include "core/providers/provider.h"

#include <memory>

namespace quorvel {

class DevicePreferences;

// This device's preferences store, shared for the life of the container; tests give their own.
extern const Provider<std::shared_ptr<DevicePreferences>> devicePreferencesProvider;

}  // namespace quorvel
