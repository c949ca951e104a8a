/*
 * Decides the kitchen station from five watched providers and offers two tools around it: one
 * reloads the inputs behind a named need, the other makes auto-print services from a running
 * station. Because the station watches its inputs, invalidating one of them is enough to have it
 * decided again.
 */
#include "features/printing/providers/kitchen_station_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/process_state.h"
#include "core/providers/ref.h"
#include "features/printing/services/auto_print_service.h"
#include "features/printing/data/print_station_providers.h"
#include "features/printing/providers/receipt_layout_provider.h"

namespace quorvel {

// The inputs are watched as plain arguments, so the set of dependencies stays the same whatever
// the decision turns out to be.
const Provider<KitchenStation> kitchenStationProvider{"kitchenStationProvider", [](Ref& ref) {
  return decideKitchenStation(ref.watch(printingEnabledProvider), ref.watch(printStationSettingsProvider),
                              ref.watch(knownBusinessSettingsProvider), ref.watch(currentBusinessNameProvider),
                              ref.watch(receiptLayoutProvider));
}};

void retryKitchenStationNeed(const Ref& ref, KitchenStationNeed need) {
  if (!ref.mounted()) return;
  switch (need) {
    // This need covers two sources and does not tell which of them is lacking, so both are
    // reloaded.
    case KitchenStationNeed::printing:
      ref.invalidate(printingEnabledProvider);
      ref.invalidate(printStationSettingsProvider);
      return;
    case KitchenStationNeed::settings: ref.invalidate(businessSettingsProvider); return;
    case KitchenStationNeed::businessName: ref.invalidate(currentBusinessNameProvider); return;
    case KitchenStationNeed::receiptLayout: ref.invalidate(receiptLayoutProvider); return;
  }
}

const Provider<AutoPrintServiceFactory> autoPrintServiceFactoryProvider{
    "autoPrintServiceFactoryProvider", [](Ref& ref) {
      // Captured by value below, so a factory that was handed out keeps this pair alive and needs
      // no ref when it is called later.
      std::shared_ptr<DevicePreferences> preferences = ref.watch(devicePreferencesProvider);
      std::shared_ptr<ProcessState> process = ref.watch(processStateProvider);
      return AutoPrintServiceFactory([preferences, process](const std::shared_ptr<SalesRepository>& repository,
                                                            const KitchenStationRunning& running) {
        return AutoPrintService::create(repository, running.station, running.settings, running.businessName,
                                        running.layout, preferences, process);
      });
    }};

}  // namespace quorvel
