#pragma once

// The bell's alert sources and their merged, sorted list.

#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/alerts/models/app_alert.h"
#include "core/sales_domain/order_model.h"

#include <optional>
#include <vector>

namespace quorvel {

// The real sales file's tickets, in training mode too; silent without a restaurant.
extern const StreamProvider<std::vector<OrderModel>> waitingKitchenTicketsProvider;
extern const StreamProvider<std::vector<OrderModel>> expiredKitchenTicketsProvider;

// The failed and held kitchen tickets (the bell's first source).
extern const Provider<AppAlerts> printFailureAlertsProvider;
extern const Provider<AppAlerts> waitingTicketAlertsProvider;
extern const Provider<AppAlerts> expiredTicketAlertsProvider;
// USB receipt printing does not run on this till: no issue is ever recorded.
extern const Provider<AppAlerts> usbPermissionAlertsProvider;

extern const Provider<AppAlerts> appAlertsProvider;
extern const Provider<std::optional<AppAlertSeverity>> appAlertsTopSeverityProvider;

}  // namespace quorvel
