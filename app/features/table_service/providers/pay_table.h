#pragma once

// Paying a table: the visit's billable orders become one bill, written unpaid, then in one
// sales-file transaction the bill paid, the orders paid and the visit closed; then the bill
// prints on this device. One payment runs per visit: a second call while it runs joins it.

#include "core/providers/completer.h"
#include "core/providers/provider.h"
#include "core/sales_domain/order_enums.h"
#include "core/sales_domain/session_bill_model.h"
#include "features/printing/services/session_bill_printer.h"
#include "features/printing/models/print_station_settings.h"
#include "features/printing/models/receipt_layout_settings.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

struct PayTableOutcome {
  SessionBillModel bill;     // as marked paid
  bool printFailed = false;  // the payment stands; staff reprint from History
};

class PayTable : public std::enable_shared_from_this<PayTable> {
 public:
  explicit PayTable(Ref ref) : ref_(std::move(ref)) {}

  QCoro::Task<PayTableOutcome> operator()(std::int64_t bagCount, std::optional<std::int64_t> cashReceivedPence,
                                          PaymentMethod method, std::string visitId, std::string tableId,
                                          double discountPercent);

 private:
  struct Request {
    std::int64_t bagCount = 0;
    std::optional<std::int64_t> cashReceivedPence;
    PaymentMethod method = PaymentMethod::cash;
    std::string visitId;
    std::string tableId;
    double discountPercent = 0;
  };
  static QCoro::Task<void> settle(std::shared_ptr<PayTable> self, Request request, Completer<PayTableOutcome> done);
  static QCoro::Task<PayTableOutcome> pay(std::shared_ptr<PayTable> self, Request request);
  static QCoro::Task<bool> printFailed(std::shared_ptr<PayTable> self, SessionBillModel bill, bool training);

  Ref ref_;
  std::map<std::string, Completer<PayTableOutcome>> pending_;  // visit id -> the payment running
};

extern const Provider<std::shared_ptr<PayTable>> payTableProvider;

}  // namespace quorvel
