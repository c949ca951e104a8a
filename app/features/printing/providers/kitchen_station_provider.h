#pragma once

// This device's kitchen station as the app reads it, the reload of what it waits for, and the
// making of its auto-print services.

#include "core/providers/provider.h"
#include "features/printing/services/kitchen_station.h"

#include <functional>
#include <memory>

namespace quorvel {

class AutoPrintService;
class Ref;
class SalesRepository;

// Recomputed whenever the switch, the station, the business settings, the restaurant's name or
// the receipt layout changes.
extern const Provider<KitchenStation> kitchenStationProvider;

// Reloads what the need names: the switch and the station, the business settings, the
// restaurant's name or the receipt layout. Does nothing once `ref`'s build has ended.
void retryKitchenStationNeed(const Ref& ref, KitchenStationNeed need);

// A new, not yet started service for one sales repository and the running station's values.
using AutoPrintServiceFactory = std::function<std::shared_ptr<AutoPrintService>(
    const std::shared_ptr<SalesRepository>& repository, const KitchenStationRunning& running)>;
extern const Provider<AutoPrintServiceFactory> autoPrintServiceFactoryProvider;

}  // namespace quorvel
