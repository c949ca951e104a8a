/*
 * Turns the station's stale time-out from a count of seconds into a duration, so 90 becomes 90 s,
 * and gives nullopt while the settings hold no value.
 */
#include "features/printing/providers/print_stale_timeout_provider.h"

#include "core/providers/ref.h"
#include "features/printing/data/print_station_providers.h"

namespace quorvel {

const Provider<StaleTimeout> printStaleTimeoutProvider{"printStaleTimeoutProvider", [](Ref& ref) -> StaleTimeout {
  const PrintStationValue station = ref.watch(printStationSettingsProvider);
  if (const auto* settings = station.valueOrNull()) return std::chrono::seconds(settings->staleTimeoutSeconds);
  return std::nullopt;
}};

}  // namespace quorvel
