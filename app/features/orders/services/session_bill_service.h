#pragma once

#include "core/sales_domain/order_model.h"
#include "core/sales_domain/session_bill_model.h"
#include "core/sales_domain/bill_repository.h"
#include "core/data/business/business_settings.h"
#include "features/auth/models/member_model.h"
#include "core/sales_domain/table_session_model.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The table a bill is for.
struct BillTable {
  std::string tableId;
  std::string tableLocation;
  std::string tableName;
};

// What staff chose when paying.
struct BillAdjustments {
  std::int64_t bagCount = 0;
  double bagFee = 0;  // the whole bag charge
  double discountPercent = 0;
};

// Builds a table visit's bill from its orders and settles it. Dine-in orders are taxed once,
// here, at the current rate. The readers are asked at each operation, so a service made before
// a change of user checks the present one.
class SessionBillService {
 public:
  using TextReader = std::function<std::optional<std::string>()>;
  using MemberReader = quorvel::MemberReader;

  SessionBillService(std::shared_ptr<BillRepository> repository, TextReader uid, TextReader displayName,
                     MemberReader member, std::string dayId);

  // Orders that belong on a bill: neither draft nor cancelled, in the given order.
  static std::vector<OrderModel> billableOrders(const std::vector<OrderModel>& orders);
  static double billableSubtotal(const std::vector<OrderModel>& orders);
  // Lines of the billable orders merged by trimmed name, unit price, option names and trimmed note.
  static std::vector<SessionBillLineItem> billLines(const std::vector<OrderModel>& billable);

  // Writes the visit's bill unpaid, rebuilt whole from the present orders, and answers it.
  QCoro::Task<SessionBillModel> createOrUpdateBill(std::vector<OrderModel> orders, TableSessionModel visit,
                                                   BusinessSettings settings, BillTable table, BillAdjustments adjustments = {});

  // Marks the bill paid and closes the visit in one sales-file transaction; answers the paid bill.
  QCoro::Task<SessionBillModel> markBillPaidAndClose(SessionBillModel bill, std::optional<std::int64_t> cashReceivedPence,
                                                     std::vector<OrderModel> orders, PaymentMethod method,
                                                     TableSessionModel visit);

 private:
  std::shared_ptr<BillRepository> repository_;
  TextReader uid_;
  TextReader displayName_;
  MemberReader member_;
  std::string dayId_;
};

}  // namespace quorvel
