#pragma once

#include "core/data/sales/ledger_future.h"
#include "core/data/sales/ledger_watch.h"
#include "core/data/sales/sales_repository.h"
#include "core/ledger/ledger_database.h"
#include "core/ledger/ledger_row.h"
#include "core/platform/instant.h"
#include "core/sales_domain/stored_fields.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The sales repository over a restaurant's sales file. One exists per restaurant and training
// flag; it opens and owns no file: `ledger` is its own file, `dayLedger` the real file, whose
// open business day every sale is filed under (the same future for the real repository).
//
// Every operation first waits for the files it needs, then runs all its SQL synchronously; a
// write that reads what it depends on, or changes more than one row, is one transaction of its
// file that reads again inside and refuses there. The operations are implemented one family per
// source file (local_sales_repository_<family>.cpp); the shared steps below are static, so that
// live queries hold nothing of the repository.
class LocalSalesRepository final : public SalesRepository, public std::enable_shared_from_this<LocalSalesRepository> {
 public:
  using ClockFunction = std::function<Instant()>;

  LocalSalesRepository(std::string businessId, bool training, LedgerFuture ledger, LedgerFuture dayLedger,
                       ClockFunction clock = systemNow);

  static Instant systemNow();

  const std::string& businessId() const override { return businessId_; }
  bool isTraining() const override { return training_; }
  const LedgerFuture& ledger() const { return ledger_; }
  const LedgerFuture& dayLedger() const { return dayLedger_; }

  // Business day (local_sales_repository_days.cpp).
  QCoro::Task<void> cashIn(std::string dayId, std::string actorName, std::string actorUid) override;
  QCoro::Task<void> cashOut(std::string dayId, std::string actorName, std::string actorUid) override;
  Stream<std::optional<OpenDay>> watchOpenDay() override;
  Stream<std::optional<std::string>> watchLastCashedOutDay() override;
  QCoro::Task<std::optional<std::string>> recordedDayBefore(std::string dayId) override;
  QCoro::Task<std::optional<std::string>> recordedDayAfter(std::string dayId) override;
  Stream<CashOutBlockers> watchCashOutBlockers() override;

  // Table visits, orders and voids (local_sales_repository_visits.cpp).
  QCoro::Task<TableSessionModel> attachOrder(OrderModel order, TableSessionModel visit) override;
  QCoro::Task<std::vector<TableSessionModel>> openSessions() override;
  Stream<std::vector<TableSessionModel>> watchOpenSessions(std::string label) override;
  QCoro::Task<std::vector<OrderModel>> ordersForSession(std::string visitId) override;
  Stream<std::vector<OrderModel>> watchOrdersForSession(std::string visitId, std::string label) override;
  QCoro::Task<void> closeSessionById(std::string visitId) override;
  QCoro::Task<void> setTableReserved(std::string tableId, bool reserved) override;
  Stream<std::set<std::string>> watchReservedTables() override;
  Stream<LiveOrderList> watchOrders(std::string dayId, std::string label) override;
  Stream<LiveOrderList> watchSubmittedOrders(std::string label) override;
  QCoro::Task<VoidResult> voidOrderById(std::string orderId, std::optional<std::string> actorName, std::string reason,
                                        std::optional<std::string> actorUid) override;

  // Bills (local_sales_repository_bills.cpp).
  QCoro::Task<void> createOrUpdateBill(SessionBillModel bill, std::vector<OrderModel> orders,
                                       std::string dayId) override;
  QCoro::Task<SessionBillModel> markBillPaidAndClose(std::optional<std::string> actorName, SessionBillModel bill,
                                                     std::vector<OrderModel> billableOrders,
                                                     std::optional<std::int64_t> cashReceivedPence,
                                                     PaymentMethod method, TableSessionModel closedVisit,
                                                     std::string dayId, std::optional<std::string> actorUid) override;
  Stream<std::vector<SessionBillModel>> watchBills(std::string dayId, std::string label) override;

  // Takeout (local_sales_repository_takeout.cpp).
  QCoro::Task<OrderModel> writeTakeoutOrder(OrderModel order) override;
  QCoro::Task<void> setTakeoutFulfilment(OrderModel order, Fulfilment target) override;
  QCoro::Task<void> setTakeoutFulfilmentById(std::string orderId, Fulfilment target) override;
  QCoro::Task<std::vector<OrderModel>> uncollectedTakeout() override;
  Stream<LiveOrderList> watchUncollectedTakeout(std::string label) override;

  // Print queue (local_sales_repository_print_queue.cpp).
  QCoro::Task<void> requestPrint(std::vector<OrderModel> orders, std::chrono::microseconds staleClaimTime) override;
  QCoro::Task<std::optional<OrderModel>> claimPrintJob(OrderModel order, std::string deviceId,
                                                       std::chrono::microseconds staleClaimTime) override;
  QCoro::Task<void> recordPrintCopies(OrderModel order, std::int64_t copiesDone, std::string deviceId) override;
  QCoro::Task<void> completePrintJob(OrderModel order, std::string deviceId) override;
  QCoro::Task<void> releasePrintJob(OrderModel order, std::string deviceId) override;
  QCoro::Task<void> failPrintJob(OrderModel order, std::string deviceId, std::string message) override;
  QCoro::Task<void> holdPrintedUnrecorded(OrderModel order, std::string deviceId, std::string message) override;
  QCoro::Task<void> markPrintCompleted(OrderModel order, std::string completedBy) override;
  QCoro::Task<void> clearPrintState(OrderModel order) override;
  QCoro::Task<void> cancelPrintJobs(std::vector<OrderModel> orders) override;
  QCoro::Task<void> cancelPendingPrintJobs() override;
  Stream<std::vector<OrderModel>> watchPrintJobs() override;
  Stream<std::vector<OrderModel>> watchExpiredPrintJobs() override;
  Stream<std::vector<OrderModel>> watchFailedPrintJobs() override;
  Stream<std::vector<OrderModel>> watchHeldPrintJobs() override;
  Stream<std::vector<OrderModel>> watchPrintQueue(std::optional<std::string> dayId) override;

  // Stored records (local_sales_repository_reads.cpp).
  Stream<std::vector<UnreadableRecord>> watchUnreadableRecords(std::string dayId) override;
  Stream<std::optional<Instant>> watchNewestEventAt() override;
  Stream<std::map<std::string, double>> watchItemSalesMonth(std::string month) override;

  // Records export and notice (local_sales_repository_export.cpp).
  QCoro::Task<RecordsExport> exportRecords(bool allDays) override;
  QCoro::Task<void> recordExport(RecordsExport exported, std::string uid) override;
  Stream<RecordsExportStatus> watchExportStatus() override;
  QCoro::Task<void> acceptRecordsNotice(int noticeVersion, std::string uid) override;
  Stream<RecordsNotice> watchRecordsNotice() override;

  // Training switch (local_sales_repository_training.cpp).
  QCoro::Task<bool> readTrainingMode() override;
  QCoro::Task<void> recordTrainingSwitch(std::string deviceId, bool on, std::string uid) override;

  // ---- Shared steps (static: they work on a given open file) ----

  // The 25 order columns every order read selects, in their fixed order, joined by ", ".
  static const std::string& orderColumns();

  // One failed row of a tolerant read.
  struct RowFailure {
    std::exception_ptr error;
    LedgerRow row;
    std::string stack;
  };
  template <class T>
  struct ParsedRows {
    std::vector<T> values;
    std::vector<RowFailure> failures;
  };

  // Format and type errors of a row become failures; any other error ends the read.
  template <class T, class Parser>
  static ParsedRows<T> parseRows(const std::vector<LedgerRow>& rows, Parser parser) {
    ParsedRows<T> parsed;
    for (const auto& row : rows) {
      try {
        parsed.values.push_back(parser(row));
      } catch (...) {
        auto error = std::current_exception();
        if (!isRowDamage(error)) throw;
        parsed.failures.push_back({error, row, "ledger row"});
      }
    }
    return parsed;
  }
  // The readable rows; each failure reported once per open file with label + ":" + id.
  template <class T, class Parser>
  static std::vector<T> tolerantRows(LedgerDatabase& db, const std::vector<LedgerRow>& rows, Parser parser,
                                     const std::string& label) {
    auto parsed = parseRows<T>(rows, parser);
    for (const auto& failure : parsed.failures) {
      const std::string id = rowIdText(failure.row);
      reportDamageOnce(db, label + ":" + id, failure.error, failure.stack, "ledger row: " + label + " " + id);
    }
    return std::move(parsed.values);
  }
  // Whether an error is damage of one stored row (a format or type error), not a failed read.
  static bool isRowDamage(const std::exception_ptr& error);
  static std::string rowIdText(const LedgerRow& row);

  // What the last read of one live query built, kept for its next read: a row no write touched
  // since (the file's row changes tell) gives its order without being read or decoded again.
  struct OrderReadMemo;
  struct KeptOrder;  // an order the memo keeps, with its total
  static std::shared_ptr<OrderReadMemo> newOrderReadMemo();

  static std::vector<OrderModel> orders(LedgerDatabase& db, std::string_view condition,
                                        const std::vector<LedgerValue>& parameters, OrderReadMemo* memo = nullptr);
  // The read above through a memo, giving the orders where the memo keeps them (until its next read).
  static std::vector<const KeptOrder*> keptOrders(LedgerDatabase& db, std::string_view condition,
                                                  const std::vector<LedgerValue>& parameters, OrderReadMemo& memo);
  static std::vector<LedgerRow> orderRows(LedgerDatabase& db, std::string_view condition,
                                          const std::vector<LedgerValue>& parameters);
  static OrderModel orderFromRow(LedgerDatabase& db, const LedgerRow& row);
  static SessionBillModel billFromRow(LedgerDatabase& db, const LedgerRow& row);
  static SessionBillModel billFromBody(const LedgerRow& row, StoredMap body);
  static TableSessionModel sessionFromRow(const LedgerRow& row, const std::vector<OrderModel>& orders);
  static std::vector<TableSessionModel> sessions(LedgerDatabase& db, std::string_view condition,
                                                 const std::vector<LedgerValue>& parameters,
                                                 OrderReadMemo* memo = nullptr);
  // Builds from the row's body; when the body does not read, from the payload of the event that
  // sealed it (reported once), else the body's error passes on.
  template <class T, class Builder>
  static T fromBodyOrSealedEvent(LedgerDatabase& db, const LedgerRow& row, Builder build,
                                 std::optional<std::int64_t> sealingSeq, const std::string& label) {
    std::exception_ptr bodyError;
    try {
      return build(decodeBody(row.text("body")));
    } catch (...) {
      bodyError = std::current_exception();
      if (!isRowDamage(bodyError) || !sealingSeq) throw;
    }
    auto payload = sealedPayload(db, *sealingSeq);
    if (!payload) std::rethrow_exception(bodyError);
    T built = build(decodeBody(*payload));
    const std::string id = rowIdText(row);
    reportDamageOnce(db, label + ":" + id + ":body", bodyError, "ledger row",
                     "ledger row: " + label + " " + id + ", read from its sealed event");
    return built;
  }
  // The payload text of the event with this seq, or none.
  static std::optional<std::string> sealedPayload(LedgerDatabase& db, std::int64_t seq);
  static StoredMap decodeBody(const std::string& text);
  static void reportDamageOnce(LedgerDatabase& db, const std::string& key, const std::exception_ptr& error,
                               const std::string& stack, const std::string& context);
  static std::vector<UnreadableRecord> unreadableRecords(LedgerDatabase& db, const std::string& dayId,
                                                         bool openWork = false);

  // Business day steps.
  static std::optional<std::string> openDayId(LedgerDatabase& db);
  static void recordDay(LedgerDatabase& db, const std::string& dayId, Instant now);
  static CashOutBlockers cashOutBlockers(LedgerDatabase& db);
  // The day a new sale is filed under: the real file's open day, or NoOpenDayException.
  static std::string openDayForSale(LedgerDatabase& dayDb);
  // A record that names a day other than the open one is a broken invariant; none or empty passes.
  static void requireFiledUnder(const std::string& what, const std::optional<std::string>& ownDay,
                                const std::string& openDay);

  // Order steps.
  static void insertOrder(LedgerDatabase& db, const OrderModel& order, std::string_view eventKind);
  static std::string shiftOf(const OrderModel& order);
  static std::optional<OrderModel> orderById(LedgerDatabase& db, const std::string& id);
  struct LiveOrder {
    LedgerRow row;
    std::optional<OrderModel> order;  // none when the row does not read back
  };
  static std::optional<LiveOrder> liveOrder(LedgerDatabase& db, const std::string& id);
  // Where an order of this id was expected but not found: when the file's own events record it,
  // the file lost the row (a damaged index, say) and the call fails as damaged; otherwise returns.
  static void refuseMissingSealedOrder(LedgerDatabase& db, const std::string& id);
  static ParsedRows<OrderModel> unpaidOrdersOn(LedgerDatabase& db, const std::string& visitId);
  static void refuseUnpaidOrdersOn(LedgerDatabase& db, const std::string& visitId);
  static void closeVisit(LedgerDatabase& db, const std::string& visitId, const std::string& closedAt,
                         const std::optional<std::string>& finalBillId = std::nullopt);
  static void releaseReservation(LedgerDatabase& db, const std::string& tableId);

 private:
  Instant now() const { return clock_(); }

  template <class T>
  Stream<T> watch(std::set<std::string> triggers, std::function<T(LedgerDatabase&)> query, std::string label) const {
    return watchLedgerQuery<T>(std::move(label), std::move(query), ledger_, std::move(triggers));
  }

  std::string businessId_;
  bool training_;
  LedgerFuture ledger_;
  LedgerFuture dayLedger_;
  ClockFunction clock_;
};

}  // namespace quorvel
