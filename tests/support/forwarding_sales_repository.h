/*
 * Stands between the code under test and the SalesRepository held in `inner`: a call enters the
 * wrapper, its arguments go on in the same order, and the inner result comes back untouched.
 * Nothing is cached, awaited or checked on the way, so failures, empty results and streams are the
 * inner repository's own. A derived double overrides a call, does its part there, and can still
 * reach the real one through `inner`. Only calls made on the wrapper meet such an override; those
 * the inner repository makes on itself do not come back here.
 */
#pragma once

// A sales repository that passes every call to a real one; test doubles derive from it and
// override only the calls they change.

#include "core/data/sales/sales_repository.h"

#include <memory>
#include <vector>

namespace quorvel::testing {

// `override` on the forwards makes a changed signature in SalesRepository a compile error here. A
// new pure virtual there leaves this class abstract until it is forwarded as well; a new virtual
// with a body gives no such warning and would run on the wrapper instead of on `inner`.
class ForwardingSalesRepository : public SalesRepository {
 public:
  using OrderList = std::vector<OrderModel>;
  // Shares ownership, so a test can keep its own pointer to the real repository and inspect it
  // behind the double. The pointer must not be null: it is dereferenced without a check.
  explicit ForwardingSalesRepository(std::shared_ptr<SalesRepository> real) : inner(std::move(real)) {}

  // Public, so both doubles and tests can reach the real repository directly and bypass the
  // overrides. Pointing it elsewhere redirects later calls only; tasks and streams already handed
  // out came from the former one.
  std::shared_ptr<SalesRepository> inner;

  // Passes on the inner repository's reference, not a copy, so it must not be used after the
  // string it refers to is gone, for instance once `inner` has been replaced and its last owner
  // dropped.
  const std::string& businessId() const override { return inner->businessId(); }
  bool isTraining() const override { return inner->isTraining(); }
  // Hands back the inner task without a co_await, so this is a plain function with no coroutine
  // frame of its own. The strings are moved into the inner call's by-value parameters before it
  // returns, and nothing here has to outlive the call.
  QCoro::Task<void> cashIn(std::string dayId, std::string actorName, std::string actorUid) override { return inner->cashIn(std::move(dayId), std::move(actorName), std::move(actorUid)); }
  QCoro::Task<void> cashOut(std::string dayId, std::string actorName, std::string actorUid) override { return inner->cashOut(std::move(dayId), std::move(actorName), std::move(actorUid)); }
  Stream<std::optional<OpenDay>> watchOpenDay() override { return inner->watchOpenDay(); }
  Stream<std::optional<std::string>> watchLastCashedOutDay() override { return inner->watchLastCashedOutDay(); }
  QCoro::Task<std::optional<std::string>> recordedDayBefore(std::string dayId) override { return inner->recordedDayBefore(std::move(dayId)); }
  QCoro::Task<std::optional<std::string>> recordedDayAfter(std::string dayId) override { return inner->recordedDayAfter(std::move(dayId)); }
  Stream<CashOutBlockers> watchCashOutBlockers() override { return inner->watchCashOutBlockers(); }
  QCoro::Task<std::vector<TableSessionModel>> openSessions() override { return inner->openSessions(); }
  Stream<std::vector<TableSessionModel>> watchOpenSessions(std::string label) override { return inner->watchOpenSessions(std::move(label)); }
  QCoro::Task<std::vector<OrderModel>> ordersForSession(std::string visitId) override { return inner->ordersForSession(std::move(visitId)); }
  Stream<std::vector<OrderModel>> watchOrdersForSession(std::string visitId, std::string label) override { return inner->watchOrdersForSession(std::move(visitId), std::move(label)); }
  QCoro::Task<void> closeSessionById(std::string visitId) override { return inner->closeSessionById(std::move(visitId)); }
  // Moving a bool, like the other numbers, enums and durations below, is just a copy; only the
  // strings, models and lists gain from it.
  QCoro::Task<void> setTableReserved(std::string tableId, bool reserved) override { return inner->setTableReserved(std::move(tableId), std::move(reserved)); }
  Stream<std::set<std::string>> watchReservedTables() override { return inner->watchReservedTables(); }
  Stream<std::vector<SessionBillModel>> watchBills(std::string dayId, std::string label) override { return inner->watchBills(std::move(dayId), std::move(label)); }
  // Forwarded separately from setTakeoutFulfilmentById: a double that changes or counts fulfilment
  // writes must override both, or calls through the other go straight to the real repository.
  QCoro::Task<void> setTakeoutFulfilment(OrderModel order, Fulfilment target) override { return inner->setTakeoutFulfilment(std::move(order), std::move(target)); }
  QCoro::Task<std::vector<OrderModel>> uncollectedTakeout() override { return inner->uncollectedTakeout(); }
  QCoro::Task<void> requestPrint(std::vector<OrderModel> orders, std::chrono::microseconds staleClaimTime) override { return inner->requestPrint(std::move(orders), std::move(staleClaimTime)); }
  QCoro::Task<std::optional<OrderModel>> claimPrintJob(OrderModel order, std::string deviceId, std::chrono::microseconds staleClaimTime) override { return inner->claimPrintJob(std::move(order), std::move(deviceId), std::move(staleClaimTime)); }
  QCoro::Task<void> recordPrintCopies(OrderModel order, std::int64_t copiesDone, std::string deviceId) override { return inner->recordPrintCopies(std::move(order), std::move(copiesDone), std::move(deviceId)); }
  QCoro::Task<void> completePrintJob(OrderModel order, std::string deviceId) override { return inner->completePrintJob(std::move(order), std::move(deviceId)); }
  QCoro::Task<void> releasePrintJob(OrderModel order, std::string deviceId) override { return inner->releasePrintJob(std::move(order), std::move(deviceId)); }
  QCoro::Task<void> failPrintJob(OrderModel order, std::string deviceId, std::string message) override { return inner->failPrintJob(std::move(order), std::move(deviceId), std::move(message)); }
  QCoro::Task<void> holdPrintedUnrecorded(OrderModel order, std::string deviceId, std::string message) override { return inner->holdPrintedUnrecorded(std::move(order), std::move(deviceId), std::move(message)); }
  QCoro::Task<void> markPrintCompleted(OrderModel order, std::string completedBy) override { return inner->markPrintCompleted(std::move(order), std::move(completedBy)); }
  QCoro::Task<void> clearPrintState(OrderModel order) override { return inner->clearPrintState(std::move(order)); }
  QCoro::Task<void> cancelPrintJobs(std::vector<OrderModel> orders) override { return inner->cancelPrintJobs(std::move(orders)); }
  QCoro::Task<void> cancelPendingPrintJobs() override { return inner->cancelPendingPrintJobs(); }
  Stream<std::vector<OrderModel>> watchPrintJobs() override { return inner->watchPrintJobs(); }
  Stream<std::vector<OrderModel>> watchExpiredPrintJobs() override { return inner->watchExpiredPrintJobs(); }
  Stream<std::vector<OrderModel>> watchFailedPrintJobs() override { return inner->watchFailedPrintJobs(); }
  Stream<std::vector<OrderModel>> watchHeldPrintJobs() override { return inner->watchHeldPrintJobs(); }
  // An empty `dayId` is passed on as it is; no default day is filled in here.
  Stream<std::vector<OrderModel>> watchPrintQueue(std::optional<std::string> dayId) override { return inner->watchPrintQueue(std::move(dayId)); }
  Stream<std::vector<UnreadableRecord>> watchUnreadableRecords(std::string dayId) override { return inner->watchUnreadableRecords(std::move(dayId)); }
  Stream<std::optional<Instant>> watchNewestEventAt() override { return inner->watchNewestEventAt(); }
  Stream<std::map<std::string, double>> watchItemSalesMonth(std::string month) override { return inner->watchItemSalesMonth(std::move(month)); }
  QCoro::Task<RecordsExport> exportRecords(bool allDays) override { return inner->exportRecords(std::move(allDays)); }
  QCoro::Task<void> recordExport(RecordsExport exported, std::string uid) override { return inner->recordExport(std::move(exported), std::move(uid)); }
  Stream<RecordsExportStatus> watchExportStatus() override { return inner->watchExportStatus(); }
  QCoro::Task<void> acceptRecordsNotice(int noticeVersion, std::string uid) override { return inner->acceptRecordsNotice(std::move(noticeVersion), std::move(uid)); }
  Stream<RecordsNotice> watchRecordsNotice() override { return inner->watchRecordsNotice(); }
  // Goes to the inner repository independently of isTraining(), so a double that fakes only one of
  // them leaves the other giving the real answer.
  QCoro::Task<bool> readTrainingMode() override { return inner->readTrainingMode(); }
  QCoro::Task<void> recordTrainingSwitch(std::string deviceId, bool on, std::string uid) override { return inner->recordTrainingSwitch(std::move(deviceId), std::move(on), std::move(uid)); }
  QCoro::Task<void> createOrUpdateBill(SessionBillModel bill, std::vector<OrderModel> orders, std::string dayId) override { return inner->createOrUpdateBill(std::move(bill), std::move(orders), std::move(dayId)); }
  // `actorName` comes first and `actorUid` last, both optional strings, so swapping them would
  // still compile. Keep the order of the declaration when editing this forward or copying it into
  // a double.
  QCoro::Task<SessionBillModel> markBillPaidAndClose(std::optional<std::string> actorName, SessionBillModel bill, std::vector<OrderModel> billableOrders, std::optional<std::int64_t> cashReceivedPence, PaymentMethod method, TableSessionModel closedVisit, std::string dayId, std::optional<std::string> actorUid) override { return inner->markBillPaidAndClose(std::move(actorName), std::move(bill), std::move(billableOrders), std::move(cashReceivedPence), std::move(method), std::move(closedVisit), std::move(dayId), std::move(actorUid)); }
  QCoro::Task<VoidResult> voidOrderById(std::string orderId, std::optional<std::string> actorName, std::string reason, std::optional<std::string> actorUid) override { return inner->voidOrderById(std::move(orderId), std::move(actorName), std::move(reason), std::move(actorUid)); }
  QCoro::Task<void> setTakeoutFulfilmentById(std::string orderId, Fulfilment fulfilment) override { return inner->setTakeoutFulfilmentById(std::move(orderId), std::move(fulfilment)); }
  QCoro::Task<TableSessionModel> attachOrder(OrderModel order, TableSessionModel visit) override { return inner->attachOrder(std::move(order), std::move(visit)); }
  QCoro::Task<OrderModel> writeTakeoutOrder(OrderModel order) override { return inner->writeTakeoutOrder(std::move(order)); }
  Stream<LiveOrderList> watchOrders(std::string dayId, std::string label) override { return inner->watchOrders(std::move(dayId), std::move(label)); }
  Stream<LiveOrderList> watchSubmittedOrders(std::string label) override { return inner->watchSubmittedOrders(std::move(label)); }
  Stream<LiveOrderList> watchUncollectedTakeout(std::string label) override { return inner->watchUncollectedTakeout(std::move(label)); }
};

}  // namespace quorvel::testing
