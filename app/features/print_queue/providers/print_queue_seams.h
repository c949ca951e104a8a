#pragma once

// What the Settings print-queue panel reads of the printing and ordering work, in one place, so
// its tests can set each. The switch and the station come from this device's print station; the
// print state of a ticket is the print actions' own view of it.

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "core/sales_domain/order_model.h"
#include "features/printing/providers/print_stale_timeout_provider.h"
#include "features/printing/services/print_actions.h"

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

using TicketPrintViewFn = std::function<TicketPrintView(const OrderModel&)>;
// The print view of a ticket now, with this device's stale time-out once the station has loaded.
extern const Provider<TicketPrintViewFn> ticketPrintViewProvider;
// The view before the station has loaded: nothing shows as stuck.
TicketPrintView storedPrintView(const OrderModel& order);

// The print queue of the open business day (the business day's openDayProvider).
extern const StreamProvider<std::vector<OrderModel>> panelPrintQueueProvider;

// What an empty print queue says. The queue holds the open business day's tickets, those since its
// Cash In (a second Cash In on one date starts a new day, whose queue starts empty); with no day
// open (before Cash In, after Cash Out) it holds only tickets still waiting, printing or recently
// failed. Either way "none yet today" would be wrong after a night of printed tickets.
QString printQueueEmptyText(bool dayOpen);

}  // namespace quorvel
