#pragma once

// Voiding every unpaid order of a table and then applying a status: what the close choice runs
// when staff void the orders instead of taking payment.

#include "core/sales_domain/order_model.h"
#include "features/tables/models/table_status.h"
#include "shared/widgets/app_notify.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace quorvel {

class ProviderContainer;

// Voids the orders one by one in the order given, then applies the status; tells the kitchen
// when a ticket may already have printed. Answers false after showing the failure: orders voided
// before it stay voided and the status is not applied. `container` must outlive the call.
QCoro::Task<bool> voidAllAndApplyStatus(ProviderContainer& container, AppNotifier notifier, TableStatus status,
                                        std::string reason, std::string tableId, std::vector<OrderModel> orders);

}  // namespace quorvel
