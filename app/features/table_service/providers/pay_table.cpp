#include "features/table_service/providers/pay_table.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/providers/known.h"
#include "features/auth/providers/identity_providers.h"
#include "core/sales_domain/cash_balance.h"
#include "core/sales_domain/cash_received.h"
#include "core/sales_domain/charge_breakdown.h"
#include "core/format/money.h"
#include "features/orders/services/session_bill_service.h"
#include "features/printing/data/print_station_providers.h"
#include "features/printing/providers/receipt_layout_provider.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_member_provider.h"

#include <algorithm>

namespace quorvel {

const Provider<std::shared_ptr<PayTable>> payTableProvider{"payTableProvider", [](Ref& ref) {
                                                             // Keeps the member known for the bill's checks.
                                                             ref.listen(tableMemberProvider, [](const MemberValue&) {});
                                                             return std::make_shared<PayTable>(ref);
                                                           }};

QCoro::Task<PayTableOutcome> PayTable::operator()(std::int64_t bagCount, std::optional<std::int64_t> cashReceivedPence,
                                                  PaymentMethod method, std::string visitId, std::string tableId,
                                                  double discountPercent) {
  if (const auto running = pending_.find(visitId); running != pending_.end()) return running->second.future();
  Completer<PayTableOutcome> done;
  pending_.emplace(visitId, done);
  // Stored before it starts, so a payment that ends without waiting still clears its entry.
  settle(shared_from_this(), Request{bagCount, cashReceivedPence, method, visitId, std::move(tableId), discountPercent},
         done);
  return done.future();
}

// Runs on by itself; the entry goes before the outcome is given, so a caller told of the end may
// start a new payment at once.
QCoro::Task<void> PayTable::settle(std::shared_ptr<PayTable> self, Request request, Completer<PayTableOutcome> done) {
  const std::string visitId = request.visitId;
  try {
    auto payment = pay(self, std::move(request));
    PayTableOutcome outcome = co_await payment;
    self->pending_.erase(visitId);
    done.complete(std::move(outcome));
  } catch (...) {
    self->pending_.erase(visitId);
    done.completeError(CaughtError::current("pay table"));
  }
}

QCoro::Task<PayTableOutcome> PayTable::pay(std::shared_ptr<PayTable> self, Request request) {
  const Ref& ref = self->ref_;
  const BusinessSettings settings = requireBusinessSettings(ref.read(knownBusinessSettingsProvider));
  const SalesRepositoryRef repository = requireSalesRepository(ref.read(salesRepositoryProvider));
  const TableModel table = requireTableOnPlan(ref, request.tableId);
  auto roomNameRead = requireRoomNameOnPlan(ref, table);
  const std::string roomName = co_await roomNameRead;

  // The visit and its orders as the sales file holds them now, not as last shown.
  auto openRead = repository->openSessions();
  const std::vector<TableSessionModel> open = co_await openRead;
  const auto visit = std::find_if(open.begin(), open.end(),
                                  [&](const TableSessionModel& each) { return each.id == request.visitId; });
  if (visit == open.end()) throw FriendlyMessageException("This table is already closed.");
  auto ordersRead = repository->ordersForSession(request.visitId);
  const std::vector<OrderModel> orders = SessionBillService::billableOrders(co_await ordersRead);
  if (orders.empty()) throw FriendlyMessageException("Nothing to charge on " + table.name + ".");

  SessionBillService bills(repository, ref.read(currentUidProvider), ref.read(currentActorNameProvider),
                           [ref] { return ref.read(tableMemberProvider); }, visit->filedDay());
  const double bagCharge = ChargeBreakdown::bagFeeFor(request.bagCount, settings.bagFeePerBag);
  auto written = bills.createOrUpdateBill(orders, *visit, settings, BillTable{table.id, roomName, table.name},
                                          BillAdjustments{request.bagCount, bagCharge, request.discountPercent});
  const SessionBillModel bill = co_await written;

  // The bill may be more than the payment dialog showed (an order sent meanwhile): cash below
  // the written total is refused, leaving the bill unpaid and the visit open.
  if (request.method == PaymentMethod::cash && request.cashReceivedPence) {
    // The form never sends more than the money range; the pence compare below relies on it.
    if (*request.cashReceivedPence < 0 || *request.cashReceivedPence > Money::kPenceLimit)
      throw ArgumentError("The cash received is out of range.");
    const CashBalance balance = cashBalanceOf(*request.cashReceivedPence, Money::pence(bill.total));
    if (const auto* shortfall = std::get_if<CashShort>(&balance))
      throw FriendlyMessageException(
          cashShortWords(shortfall->pence, QString::fromStdString(bill.currencySymbol)).toStdString());
  }

  auto marked = bills.markBillPaidAndClose(bill, request.cashReceivedPence, orders, request.method, *visit);
  const SessionBillModel paid = co_await marked;
  auto printing = printFailed(self, paid, repository->isTraining());
  const bool failed = co_await printing;
  co_return PayTableOutcome{paid, failed};
}

// Any failure here is reported and leaves the payment standing.
QCoro::Task<bool> PayTable::printFailed(std::shared_ptr<PayTable> self, SessionBillModel bill, bool training) {
  try {
    const Ref& ref = self->ref_;
    const SessionBillPrinter print = ref.read(sessionBillPrinterProvider);
    const auto station = requireKnown(ref.read(printStationSettingsProvider));
    const ReceiptLayoutSettings layout = requireKnown(ref.read(receiptLayoutProvider));
    const std::string businessName = requireBusinessName(ref.read(currentBusinessNameProvider));
    auto printed = print(std::move(bill), businessName, layout, station, training, std::nullopt);
    co_await printed;
    co_return false;
  } catch (...) {
    ErrorReporter::reportUnexpected(std::current_exception(), QString(), QStringLiteral("settlement receipt print"),
                                    false);
  }
  co_return true;
}

}  // namespace quorvel
