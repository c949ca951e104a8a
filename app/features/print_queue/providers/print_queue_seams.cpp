/*
 * Adapts the printing, station and business day providers to the shapes the print queue panel
 * reads. Station settings shrink to a ready flag, the time-out and the process state become a
 * function that judges one ticket, and the open day picks which queue to stream. Errors and
 * loading in the station and the day are passed on rather than turned into a default.
 */
#include "features/print_queue/providers/print_queue_seams.h"

#include "core/data/sales/sales_repository_providers.h"
#include "core/platform/clock.h"
#include "core/providers/known.h"
#include "core/providers/process_state.h"
#include "features/printing/data/print_station_providers.h"
#include "features/printing/services/print_jobs_in_flight.h"
#include "features/shifts/providers/business_today_provider.h"

namespace quorvel {

const Provider<AsyncValue<bool>> panelPrintingSwitchProvider{
    "panelPrintingSwitchProvider", [](Ref& ref) { return ref.watch(printingEnabledProvider); }};

// The error is tested before the value, so a station that has both reports the error. Settings
// that loaded but aren't ready give a known false, not an error.
const Provider<AsyncValue<bool>> panelPrintStationReadyProvider{"panelPrintStationReadyProvider", [](Ref& ref) {
  const PrintStationValue station = ref.watch(printStationSettingsProvider);
  if (const auto* error = station.errorOrNull()) return AsyncValue<bool>::error(*error);
  if (const auto* settings = station.valueOrNull()) return AsyncValue<bool>::data(settings->isReady());
  return AsyncValue<bool>::loading();
}};

TicketPrintView storedPrintView(const OrderModel& order) {
  // Without a time-out nothing is stuck, so no ticket in flight is asked about.
  const PrintJobsInFlight none;
  return TicketPrintView::of(order, Clock::current().now(), std::nullopt, none);
}

const Provider<TicketPrintViewFn> ticketPrintViewProvider{"ticketPrintViewProvider", [](Ref& ref) {
  const StaleTimeout stale = ref.watch(printStaleTimeoutProvider);
  std::shared_ptr<ProcessState> process = ref.watch(processStateProvider);
  // The time-out and the process state are captured, the latter by shared pointer so it outlives
  // this build. The clock and the tickets in flight are read at each call, so a kept function
  // still judges by the present moment.
  return TicketPrintViewFn([stale, process](const OrderModel& order) {
    return TicketPrintView::of(order, Clock::current().now(), stale, process->part<PrintJobsInFlight>());
  });
}};

const StreamProvider<std::vector<OrderModel>> panelPrintQueueProvider{"panelPrintQueueProvider", [](Ref ref) {
  const AsyncValue<SalesRepositoryRef> repository = ref.watch(salesRepositoryProvider);
  const AsyncValue<std::optional<OpenDay>> day = ref.watch(openDayProvider);
  // The day must be settled before the queue is chosen: watching early with no id would ask for
  // the queue of a closed day. Until then the stream emits nothing.
  if (factState(day) == FactState::failed) return Stream<std::vector<OrderModel>>::error(day.error());
  if (factState(day) == FactState::loading) return Stream<std::vector<OrderModel>>::empty();
  // Stays unset when no day is open, and is passed on that way.
  std::optional<std::string> dayId;
  if (day.value()) dayId = day.value()->id;
  return salesStream(repository, [dayId](const SalesRepositoryRef& r) { return r->watchPrintQueue(dayId); });
}};

QString printQueueEmptyText(bool dayOpen) {
  return dayOpen ? QStringLiteral("No print jobs since Cash In.")
                 : QStringLiteral("No day is open, and no ticket is waiting to print.");
}

}  // namespace quorvel
