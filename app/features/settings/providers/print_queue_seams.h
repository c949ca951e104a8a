#pragma once

// What the Settings print-queue panel reads of the printing and ordering work, in one place, so
// its tests can set each. The switch and the station come from this device's print station; the
// print state of a ticket stands on the stored status until the print watch lands.

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/orders/models/order_model.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

// This device's printing switch.
extern const Provider<AsyncValue<bool>> panelPrintingSwitchProvider;
// Whether this device's print station is ready (enabled, with a target for its transport).
extern const Provider<AsyncValue<bool>> panelPrintStationReadyProvider;

// A ticket's print state as a row shows it.
struct TicketPrintView {
  QString label;
  QColor color;
  bool operator==(const TicketPrintView&) const = default;
};
using TicketPrintViewFn = std::function<TicketPrintView(const OrderModel&)>;
// The print state of a ticket. Until the printing work's watch fills it: read from the stored
// print status alone.
extern const Provider<TicketPrintViewFn> ticketPrintViewProvider;
TicketPrintView storedPrintView(const OrderModel& order);

// The print queue of the open business day (the business day's openDayProvider).
extern const StreamProvider<std::vector<OrderModel>> panelPrintQueueProvider;

}  // namespace quorvel
