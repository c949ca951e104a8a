#pragma once

#include "core/sales_domain/order_enums.h"
#include "core/sales_domain/order_model.h"
#include "core/sales_domain/session_bill_model.h"
#include "core/sales_domain/table_session_model.h"

#include <QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The sales-file operations the bill service needs; the sales repository provides them.
class BillRepository {
 public:
  virtual ~BillRepository() = default;

  // Stores the bill unpaid (insert, or replace its body) and links each still-submitted order.
  virtual QCoro::Task<void> createOrUpdateBill(SessionBillModel bill, std::vector<OrderModel> orders, std::string dayId) = 0;

  // In one transaction: the bill paid, its orders paid, the visit closed; an already paid bill is
  // answered as stored.
  virtual QCoro::Task<SessionBillModel> markBillPaidAndClose(std::optional<std::string> actorName, SessionBillModel bill,
                                                             std::vector<OrderModel> billableOrders,
                                                             std::optional<std::int64_t> cashReceivedPence,
                                                             PaymentMethod method, TableSessionModel closedVisit,
                                                             std::string dayId, std::optional<std::string> actorUid) = 0;
};

}  // namespace quorvel
