// Operations whose families are still being built; each throws until its own source file lands.
// Remove an operation here when its family's file defines it.
#include "core/data/sales/local_sales_repository.h"

namespace quorvel {

namespace {
[[noreturn]] void notBuilt() { throw StateError("not built yet"); }
}  // namespace

// Takeout.
QCoro::Task<OrderModel> LocalSalesRepository::writeTakeoutOrder(OrderModel) { notBuilt(); co_return {}; }
QCoro::Task<void> LocalSalesRepository::setTakeoutFulfilment(OrderModel, Fulfilment) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::setTakeoutFulfilmentById(std::string, Fulfilment) { notBuilt(); co_return; }
QCoro::Task<std::vector<OrderModel>> LocalSalesRepository::uncollectedTakeout() { notBuilt(); co_return {}; }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchUncollectedTakeout(std::string) { notBuilt(); }

// Print queue.
QCoro::Task<void> LocalSalesRepository::requestPrint(std::vector<OrderModel>, std::chrono::microseconds) { notBuilt(); co_return; }
QCoro::Task<std::optional<OrderModel>> LocalSalesRepository::claimPrintJob(OrderModel, std::string, std::chrono::microseconds) { notBuilt(); co_return {}; }
QCoro::Task<void> LocalSalesRepository::recordPrintCopies(OrderModel, std::int64_t, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::completePrintJob(OrderModel, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::releasePrintJob(OrderModel, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::failPrintJob(OrderModel, std::string, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::holdPrintedUnrecorded(OrderModel, std::string, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::markPrintCompleted(OrderModel, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::clearPrintState(OrderModel) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::cancelPrintJobs(std::vector<OrderModel>) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::cancelPendingPrintJobs() { notBuilt(); co_return; }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchPrintJobs() { notBuilt(); }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchExpiredPrintJobs() { notBuilt(); }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchFailedPrintJobs() { notBuilt(); }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchHeldPrintJobs() { notBuilt(); }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchPrintQueue(std::optional<std::string>) { notBuilt(); }

// Records export and notice.
QCoro::Task<RecordsExport> LocalSalesRepository::exportRecords(bool) { notBuilt(); co_return {}; }
QCoro::Task<void> LocalSalesRepository::recordExport(RecordsExport, std::string) { notBuilt(); co_return; }
Stream<RecordsExportStatus> LocalSalesRepository::watchExportStatus() { notBuilt(); }
QCoro::Task<void> LocalSalesRepository::acceptRecordsNotice(int, std::string) { notBuilt(); co_return; }
Stream<RecordsNotice> LocalSalesRepository::watchRecordsNotice() { notBuilt(); }

// Business day.
QCoro::Task<void> LocalSalesRepository::cashIn(std::string, std::string, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::cashOut(std::string, std::string, std::string) { notBuilt(); co_return; }
Stream<std::optional<OpenDay>> LocalSalesRepository::watchOpenDay() { notBuilt(); }
Stream<std::optional<std::string>> LocalSalesRepository::watchLastCashedOutDay() { notBuilt(); }
QCoro::Task<std::optional<std::string>> LocalSalesRepository::recordedDayBefore(std::string) { notBuilt(); co_return {}; }
QCoro::Task<std::optional<std::string>> LocalSalesRepository::recordedDayAfter(std::string) { notBuilt(); co_return {}; }
Stream<CashOutBlockers> LocalSalesRepository::watchCashOutBlockers() { notBuilt(); }

// Table visits, orders and voids.
QCoro::Task<TableSessionModel> LocalSalesRepository::attachOrder(OrderModel, TableSessionModel) { notBuilt(); co_return {}; }
QCoro::Task<std::vector<TableSessionModel>> LocalSalesRepository::openSessions() { notBuilt(); co_return {}; }
Stream<std::vector<TableSessionModel>> LocalSalesRepository::watchOpenSessions(std::string) { notBuilt(); }
QCoro::Task<std::vector<OrderModel>> LocalSalesRepository::ordersForSession(std::string) { notBuilt(); co_return {}; }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchOrdersForSession(std::string, std::string) { notBuilt(); }
QCoro::Task<void> LocalSalesRepository::closeSessionById(std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::setTableReserved(std::string, bool) { notBuilt(); co_return; }
Stream<std::set<std::string>> LocalSalesRepository::watchReservedTables() { notBuilt(); }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchOrders(std::string, std::string) { notBuilt(); }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchSubmittedOrders(std::string) { notBuilt(); }
QCoro::Task<VoidOrderResult> LocalSalesRepository::voidOrderById(std::string, std::string, std::string, std::optional<std::string>) { notBuilt(); co_return {}; }

// Bills.
QCoro::Task<void> LocalSalesRepository::createOrUpdateBill(SessionBillModel, std::vector<OrderModel>, std::string) { notBuilt(); co_return; }
QCoro::Task<SessionBillModel> LocalSalesRepository::markBillPaidAndClose(std::optional<std::string>, SessionBillModel, std::vector<OrderModel>, std::optional<std::int64_t>, PaymentMethod, TableSessionModel, std::string, std::optional<std::string>) { notBuilt(); co_return {}; }
Stream<std::vector<SessionBillModel>> LocalSalesRepository::watchBills(std::string, std::string) { notBuilt(); }

// Stored records.
Stream<std::vector<UnreadableRecord>> LocalSalesRepository::watchUnreadableRecords(std::string) { notBuilt(); }
Stream<std::optional<Instant>> LocalSalesRepository::watchNewestEventAt() { notBuilt(); }
Stream<std::map<std::string, double>> LocalSalesRepository::watchItemSalesMonth(std::string) { notBuilt(); }

}  // namespace quorvel
