/*
 * Adapts the app's print station, sales repository and business day providers to the shapes the
 * print-queue panel reads. The station's settings are reduced to a ready flag, and an order's
 * stored print status becomes a label with a colour. The queue stream first settles the state of
 * the open day, then asks the sales repository for that day's orders. Each provider watches its
 * sources, so a change upstream runs its body again.
 */
#include "features/settings/providers/print_queue_seams.h"

#include "core/data/sales/sales_repository_providers.h"
#include "core/providers/known.h"
#include "features/settings/providers/print_station_providers.h"
#include "features/shifts/providers/business_today_provider.h"

namespace quorvel {

const Provider<AsyncValue<bool>> panelPrintingSwitchProvider{
    "panelPrintingSwitchProvider", [](Ref& ref) { return ref.watch(printingEnabledProvider); }};

// An error is looked for before a value, so a station that carries both reports the error; with
// neither it counts as loading.
const Provider<AsyncValue<bool>> panelPrintStationReadyProvider{"panelPrintStationReadyProvider", [](Ref& ref) {
  const PrintStationValue station = ref.watch(printStationSettingsProvider);
  if (const auto* error = station.errorOrNull()) return AsyncValue<bool>::error(*error);
  if (const auto* settings = station.valueOrNull()) return AsyncValue<bool>::data(settings->isReady());
  return AsyncValue<bool>::loading();
}};

TicketPrintView storedPrintView(const OrderModel& order) {
  switch (order.printStatus) {
    case OrderPrintStatus::pending: return {QStringLiteral("Pending"), QColor(0xB4, 0x53, 0x09)};
    case OrderPrintStatus::printing: return {QStringLiteral("Printing"), QColor(0x1D, 0x4E, 0xD8)};
    case OrderPrintStatus::printed: return {QStringLiteral("Printed"), QColor(0x15, 0x80, 0x3D)};
    case OrderPrintStatus::failed: return {QStringLiteral("Failed"), QColor(0x8E, 0x34, 0x34)};
    case OrderPrintStatus::cancelled: return {QStringLiteral("Cancelled"), QColor(0x6B, 0x72, 0x80)};
    // Leaves the switch for the shared return below, which also catches a status outside the
    // listed ones.
    case OrderPrintStatus::none: break;
  }
  return {QStringLiteral("Not sent"), QColor(0x6B, 0x72, 0x80)};
}

const Provider<TicketPrintViewFn> ticketPrintViewProvider{"ticketPrintViewProvider",
                                                          [](Ref&) { return TicketPrintViewFn(&storedPrintView); }};

// Both sources are watched before the first return, so a change in either reruns the body even
// while the day is loading or failed.
const StreamProvider<std::vector<OrderModel>> panelPrintQueueProvider{"panelPrintQueueProvider", [](Ref ref) {
  const AsyncValue<SalesRepositoryRef> repository = ref.watch(salesRepositoryProvider);
  const AsyncValue<std::optional<OpenDay>> day = ref.watch(openDayProvider);
  if (factState(day) == FactState::failed) return Stream<std::vector<OrderModel>>::error(day.error());
  if (factState(day) == FactState::loading) return Stream<std::vector<OrderModel>>::empty();
  // Stays empty when the day has loaded but none is open; the repository is still asked, with no
  // day id.
  std::optional<std::string> dayId;
  if (day.value()) dayId = day.value()->id;
  return salesStream(repository, [dayId](const SalesRepositoryRef& r) { return r->watchPrintQueue(dayId); });
}};

}  // namespace quorvel
