/*
 * Gives the order flow two narrow views of other features: the print station's time-out as an
 * async value of seconds, and the settings writer as a plain callable. Both providers watch their
 * source, so a change there rebuilds what the order flow reads.
 */
#include "features/orders/providers/order_flow_neighbours.h"

#include "features/printing/data/print_station_providers.h"
#include "features/settings/providers/settings_writer_provider.h"
#include "features/settings/services/settings_writer.h"

namespace quorvel {
namespace {

// Holds the writer for the whole save: the caller does not wait for it, and the provider may
// be rebuilt meanwhile.
QCoro::Task<void> rememberFeeWith(std::shared_ptr<SettingsWriter> writer, double fee) {
  co_await writer->rememberDeliveryFee(fee);
}

}  // namespace

const Provider<AsyncValue<std::chrono::seconds>> orderStaleClaimTimeoutProvider{
    "orderStaleClaimTimeoutProvider", [](Ref& ref) {
      const PrintStationValue station = ref.watch(printStationSettingsProvider);
      // The error is tested before the value, so a station value holding both is passed on as an
      // error.
      if (const auto* error = station.errorOrNull()) return AsyncValue<std::chrono::seconds>::error(*error);
      if (const auto* settings = station.valueOrNull())
        return AsyncValue<std::chrono::seconds>::data(std::chrono::seconds(settings->staleTimeoutSeconds));
      return AsyncValue<std::chrono::seconds>::loading();
    }};

const Provider<DeliveryFeeMemory> deliveryFeeMemoryProvider{
    "deliveryFeeMemoryProvider", [](Ref& ref) -> DeliveryFeeMemory {
      std::shared_ptr<SettingsWriter> writer = ref.watch(settingsWriterProvider);
      // The writer goes on as a coroutine parameter, which is kept in the coroutine's own frame,
      // so a running save does not depend on this closure.
      return [writer](double fee) { return rememberFeeWith(writer, fee); };
    }};

}  // namespace quorvel
