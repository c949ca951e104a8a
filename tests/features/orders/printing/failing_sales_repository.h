/*
 * Wraps a sales repository so that a test can make chosen print-job steps fail and then see which
 * steps were asked for. Those steps go through step(), which records the call, consults the
 * failure counts, and then either returns a task that throws or calls the wrapped repository.
 * Watching the print jobs has its own pair of counters, and the remaining methods forward
 * directly. The counters and the call list are plain public members without locking, so a test
 * sets and reads them on the thread that uses the repository.
 */
#pragma once

// A sales repository that passes everything to a real one, except the print-job steps named in
// `failures`: each fails that many times (a negative count: always) with a file error, before
// reaching the file. `endedWatches` makes the next watches of the print jobs end at once.

#include "core/data/sales/sales_repository.h"
#include "core/errors/exceptions.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::testing {

class FailingSalesRepository final : public SalesRepository {
 public:
  using OrderList = std::vector<OrderModel>;
  // The pointer is taken over without a check, and the forwarding methods dereference it directly,
  // so it must not be null.
  explicit FailingSalesRepository(std::shared_ptr<SalesRepository> real) : inner(std::move(real)) {}

  // Shared ownership lets a test keep its own handle to the real repository and read or change it
  // without passing through the failures.
  std::shared_ptr<SalesRepository> inner;
  // The keys that have an effect are "claim", "copies", "complete", "release", "fail" and "hold";
  // any other key is silently ignored. With "claim" set to 2, the first two claims fail and the
  // third reaches the real repository.
  std::map<std::string, int> failures;
  std::vector<std::string> calls;  // the print-job steps asked for, failed or not
  // Counts down by one with each watch it ends. At 2, the first two calls of watchPrintJobs get an
  // ended stream and the third gets the real one.
  int endedWatches = 0;
  // Includes the watches that were ended at once, so a test can tell that the print jobs were
  // watched again after a stream ended.
  int watches = 0;

  // The lambda holds copies of the arguments and is called, if at all, before step returns. The
  // wrapped method takes its parameters by value, so its task does not depend on the lambda living
  // on.
  QCoro::Task<std::optional<OrderModel>> claimPrintJob(OrderModel order, std::string deviceId, std::chrono::microseconds stale) override {
    return step("claim", [=, this]() { return inner->claimPrintJob(order, deviceId, stale); });
  }
  QCoro::Task<void> recordPrintCopies(OrderModel order, std::int64_t copiesDone, std::string deviceId) override {
    // The recorded name carries the count, while failures are looked up under the bare "copies".
    // Recording 2 copies adds "copies 2" to the calls, and a failure count under "copies" applies
    // whatever the number; one under "copies 2" would never match.
    return step("copies " + std::to_string(copiesDone), [=, this]() { return inner->recordPrintCopies(order, copiesDone, deviceId); }, "copies");
  }
  QCoro::Task<void> completePrintJob(OrderModel order, std::string deviceId) override {
    return step("complete", [=, this]() { return inner->completePrintJob(order, deviceId); });
  }
  QCoro::Task<void> releasePrintJob(OrderModel order, std::string deviceId) override {
    return step("release", [=, this]() { return inner->releasePrintJob(order, deviceId); });
  }
  QCoro::Task<void> failPrintJob(OrderModel order, std::string deviceId, std::string message) override {
    // The given message goes to the wrapped repository only; the list of calls keeps just "fail".
    return step("fail", [=, this]() { return inner->failPrintJob(order, deviceId, message); });
  }
  QCoro::Task<void> holdPrintedUnrecorded(OrderModel order, std::string deviceId, std::string message) override {
    return step("hold", [=, this]() { return inner->holdPrintedUnrecorded(order, deviceId, message); });
  }
  // Bypasses step, so a watch is neither listed in the calls nor affected by the failure counts.
  Stream<OrderList> watchPrintJobs() override {
    ++watches;
    // Zero, the default, means no watch is ended; a negative value acts the same, as only a
    // positive one is counted down.
    if (endedWatches > 0) {
      --endedWatches;
      return Stream<OrderList>::empty();
    }
    return inner->watchPrintJobs();
  }

  // From here on calls are handed straight to the wrapped repository, unrecorded and unaffected by
  // the failure counts. The parameters arrive by value, so moving them on spares a second copy.
  QCoro::Task<TableSessionModel> attachOrder(OrderModel order, TableSessionModel visit) override { return inner->attachOrder(std::move(order), std::move(visit)); }
  QCoro::Task<OrderModel> writeTakeoutOrder(OrderModel order) override { return inner->writeTakeoutOrder(std::move(order)); }
  Stream<OrderList> watchOrders(std::string dayId, std::string label) override { return inner->watchOrders(std::move(dayId), std::move(label)); }
  Stream<OrderList> watchSubmittedOrders(std::string label) override { return inner->watchSubmittedOrders(std::move(label)); }
  Stream<OrderList> watchUncollectedTakeout(std::string label) override { return inner->watchUncollectedTakeout(std::move(label)); }
  // The reference comes from the wrapped repository, so its lifetime is decided there and not by
  // this object.
  const std::string& businessId() const override { return inner->businessId(); }
  bool isTraining() const override { return inner->isTraining(); }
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
  QCoro::Task<void> setTableReserved(std::string tableId, bool reserved) override { return inner->setTableReserved(std::move(tableId), std::move(reserved)); }
  Stream<std::set<std::string>> watchReservedTables() override { return inner->watchReservedTables(); }
  Stream<std::vector<SessionBillModel>> watchBills(std::string dayId, std::string label) override { return inner->watchBills(std::move(dayId), std::move(label)); }
  QCoro::Task<void> setTakeoutFulfilment(OrderModel order, Fulfilment target) override { return inner->setTakeoutFulfilment(std::move(order), std::move(target)); }
  QCoro::Task<std::vector<OrderModel>> uncollectedTakeout() override { return inner->uncollectedTakeout(); }
  // Asking for a print, completing one by hand, clearing and cancelling are forwarded like the
  // rest, although they concern printing: a failure count cannot stop them, and they do not appear
  // in the calls.
  QCoro::Task<void> requestPrint(std::vector<OrderModel> orders, std::chrono::microseconds staleClaimTime) override { return inner->requestPrint(std::move(orders), std::move(staleClaimTime)); }
  QCoro::Task<void> markPrintCompleted(OrderModel order, std::string completedBy) override { return inner->markPrintCompleted(std::move(order), std::move(completedBy)); }
  QCoro::Task<void> clearPrintState(OrderModel order) override { return inner->clearPrintState(std::move(order)); }
  QCoro::Task<void> cancelPrintJobs(std::vector<OrderModel> orders) override { return inner->cancelPrintJobs(std::move(orders)); }
  QCoro::Task<void> cancelPendingPrintJobs() override { return inner->cancelPendingPrintJobs(); }
  // These further print watches are not counted in watches and are not cut short by endedWatches.
  Stream<std::vector<OrderModel>> watchExpiredPrintJobs() override { return inner->watchExpiredPrintJobs(); }
  Stream<std::vector<OrderModel>> watchFailedPrintJobs() override { return inner->watchFailedPrintJobs(); }
  Stream<std::vector<OrderModel>> watchHeldPrintJobs() override { return inner->watchHeldPrintJobs(); }
  Stream<std::vector<OrderModel>> watchPrintQueue(std::optional<std::string> dayId) override { return inner->watchPrintQueue(std::move(dayId)); }
  Stream<std::vector<UnreadableRecord>> watchUnreadableRecords(std::string dayId) override { return inner->watchUnreadableRecords(std::move(dayId)); }
  Stream<std::optional<Instant>> watchNewestEventAt() override { return inner->watchNewestEventAt(); }
  Stream<std::map<std::string, double>> watchItemSalesMonth(std::string month) override { return inner->watchItemSalesMonth(std::move(month)); }
  QCoro::Task<RecordsExport> exportRecords(bool allDays) override { return inner->exportRecords(std::move(allDays)); }
  QCoro::Task<void> recordExport(RecordsExport exported, std::string uid) override { return inner->recordExport(std::move(exported), std::move(uid)); }
  Stream<RecordsExportStatus> watchExportStatus() override { return inner->watchExportStatus(); }
  QCoro::Task<void> acceptRecordsNotice(int noticeVersion, std::string uid) override { return inner->acceptRecordsNotice(std::move(noticeVersion), std::move(uid)); }
  Stream<RecordsNotice> watchRecordsNotice() override { return inner->watchRecordsNotice(); }
  QCoro::Task<bool> readTrainingMode() override { return inner->readTrainingMode(); }
  QCoro::Task<void> recordTrainingSwitch(std::string deviceId, bool on, std::string uid) override { return inner->recordTrainingSwitch(std::move(deviceId), std::move(on), std::move(uid)); }
  QCoro::Task<void> createOrUpdateBill(SessionBillModel bill, std::vector<OrderModel> orders, std::string dayId) override { return inner->createOrUpdateBill(std::move(bill), std::move(orders), std::move(dayId)); }
  QCoro::Task<SessionBillModel> markBillPaidAndClose(std::optional<std::string> actorName, SessionBillModel bill, std::vector<OrderModel> billableOrders, std::optional<std::int64_t> cashReceivedPence, PaymentMethod method, TableSessionModel closedVisit, std::string dayId, std::optional<std::string> actorUid) override { return inner->markBillPaidAndClose(std::move(actorName), std::move(bill), std::move(billableOrders), std::move(cashReceivedPence), std::move(method), std::move(closedVisit), std::move(dayId), std::move(actorUid)); }
  QCoro::Task<VoidResult> voidOrderById(std::string orderId, std::optional<std::string> actorName, std::string reason, std::optional<std::string> actorUid) override { return inner->voidOrderById(std::move(orderId), std::move(actorName), std::move(reason), std::move(actorUid)); }
  QCoro::Task<void> setTakeoutFulfilmentById(std::string orderId, Fulfilment fulfilment) override { return inner->setTakeoutFulfilmentById(std::move(orderId), std::move(fulfilment)); }

 private:
  // Decides one call and uses up one failure if there is one, so it must be asked exactly once per
  // step; a second look would consume another failure.
  bool shouldFail(const std::string& key) {
    // Looked up with find rather than the index operator, so asking about a step does not add an
    // entry to the test's map.
    auto it = failures.find(key);
    // A count that has run down to 0 stays in the map and means the same as no entry.
    if (it == failures.end() || it->second == 0) return false;
    // Only positive counts shrink: 1 becomes 0 and the next call passes, while -1 stays -1 and
    // keeps failing.
    if (it->second > 0) --it->second;
    return true;
  }
  // The step runs (and its task starts) only when it is not to fail.
  template <class Run>
  auto step(std::string name, Run run, std::string key = {}) -> decltype(run()) {
    // Recorded when the method is called, not when its task is awaited, so the list keeps the
    // order of the calls even if their tasks finish in another order.
    calls.push_back(name);
    // An empty key means the recorded name is also the failure key, as for every step but the
    // copies. The task type is taken from the lambda, so one helper serves steps that return a
    // value and steps that return nothing.
    if (shouldFail(key.empty() ? name : key)) return failed<decltype(run())>(name);
    // An error of the wrapped repository itself comes through unchanged, so a name in the calls
    // does not show that the step succeeded.
    return run();
  }
  template <class Task>
  static Task failed(std::string name) {
    // This await never suspends; it is here to make the function a coroutine. Without it the throw
    // would leave the call itself, whereas now the error is kept in the returned task and reaches
    // whoever awaits it, as a real step's error would.
    co_await std::suspend_never{};
    // The recorded name ends the message, so a failed second copy reads "the sales file refused
    // copies 2".
    throw StateError("the sales file refused " + name);
  }
};

}  // namespace quorvel::testing
