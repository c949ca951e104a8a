#pragma once

// Visit and bill builders shared by the sales tests and the sales benches.

#include "core/sales_domain/order_model.h"
#include "core/sales_domain/session_bill_model.h"
#include "features/orders/services/session_bill_service.h"
#include "core/sales_domain/table_session_model.h"

#include <string>
#include <vector>

namespace quorvel::testing {

inline TableSessionModel newVisit(const std::string& id, const std::string& tableId, Instant openedAt) {
  TableSessionModel visit;
  visit.id = id;
  visit.tableId = tableId;
  visit.openedAt = openedAt;
  return visit;
}

// The untaxed bill of the orders, unpaid, for the visit.
inline SessionBillModel billFor(const TableSessionModel& visit, const std::vector<OrderModel>& orders) {
  SessionBillModel bill;
  bill.id = "bill_" + visit.id;
  bill.sessionId = visit.id;
  bill.tableId = visit.tableId;
  bill.tableName = orders.empty() ? "" : orders.front().tableName;
  for (const auto& order : orders) bill.orderIds.push_back(order.id);
  bill.items = SessionBillService::billLines(orders);
  bill.createdAt = visit.openedAt;
  bill.closedAt = visit.openedAt;
  bill.subtotal = SessionBillService::billableSubtotal(orders);
  bill.total = bill.subtotal;
  bill.currencyCode = "GBP";
  bill.currencySymbol = "\u00A3";
  return bill;
}

}  // namespace quorvel::testing
