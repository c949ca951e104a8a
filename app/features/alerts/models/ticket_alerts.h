#pragma once

// The kitchen-ticket alert sources: tickets waiting with nothing to print them, and tickets
// that were never printed.

#include "features/alerts/models/app_alert.h"
#include "core/sales_domain/order_model.h"
#include "features/printing/services/kitchen_station.h"

#include <functional>
#include <vector>

namespace quorvel {

// The tickets' distinct table names (trimmed, a blank one counting as "Takeout") in the order
// first met: up to three joined by ", ", beyond that the first three + " and " + n + " more".
QString printFailureDetail(const std::vector<OrderModel>& tickets);

// "1 kitchen ticket waiting" / "3 kitchen tickets waiting".
QString waitingCountLine(std::size_t count);

// The alerts for n waiting tickets by the kitchen station's state and training mode.
AppAlerts waitingTicketAlerts(const std::vector<OrderModel>& tickets, const KitchenStation& station, bool trainingOn,
                              const std::function<void(KitchenStationNeed)>& retryNeed);

// The alert for tickets whose print request is older than the print window.
AppAlerts expiredTicketAlerts(const std::vector<OrderModel>& tickets, bool trainingOn);

}  // namespace quorvel
