#pragma once

#include "core/platform/battery_service.h"
#include "core/providers/provider.h"

#include <memory>

namespace quorvel {

// This machine's battery service; tests put a private bus's in its place.
inline const Provider<std::shared_ptr<BatteryService>> batteryServiceProvider{
    "batteryServiceProvider", [](Ref&) { return BatteryService::system(); }};

}  // namespace quorvel
