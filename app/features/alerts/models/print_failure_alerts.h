#pragma once

// The print alerts of the alerts bell: tickets printed but not recorded and tickets that failed,
// of the real sales file and, in training mode, of the training file.

#include "features/alerts/models/app_alert.h"
#include "core/sales_domain/order_model.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace quorvel {

// "Ticket printed but not recorded" for one, else "<n> tickets printed but not recorded".
QString heldTicketsTitle(std::size_t count);

// The alert of each group for a known, non-empty list (none for an empty one). While training
// mode is on the real file's alerts say to leave it and offer no way to the print queue.
AppAlerts heldPrintAlerts(const std::vector<OrderModel>& jobs, bool trainingOn);
AppAlerts trainingHeldPrintAlerts(const std::vector<OrderModel>& jobs);
AppAlerts failedPrintAlerts(const std::vector<OrderModel>& jobs, bool trainingOn);
AppAlerts trainingFailedPrintAlerts(const std::vector<OrderModel>& jobs);

}  // namespace quorvel
