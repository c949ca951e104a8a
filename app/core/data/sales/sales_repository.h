#pragma once

#include "core/data/sales/cash_out_blockers.h"
#include "core/data/sales/open_day.h"
#include "core/data/sales/records_export.h"
#include "core/data/sales/records_export_status.h"
#include "core/data/sales/records_notice.h"
#include "core/data/sales/unreadable_record.h"
#include "core/platform/instant.h"
#include "core/providers/shared_list.h"
#include "core/providers/stream.h"
#include "core/sales_domain/order_enums.h"
#include "core/sales_domain/order_model.h"
#include "core/sales_domain/session_bill_model.h"
#include "core/sales_domain/bill_repository.h"
#include "core/sales_domain/order_write_repository.h"
#include "core/sales_domain/table_session_model.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

// The one interface to a restaurant's sales file (real or training). Writes are tasks that
// finish once committed; reads named watch... are live queries that give a new value after
// every committed change to the tables they watch. Arguments are taken by value: the tasks
// outlive their callers' temporaries.
// The live order lists that feed the order flow: shared, so that a list reaches its listeners and
// the screens' merged list without its orders being copied.
using LiveOrderList = SharedList<OrderModel>;

class SalesRepository : public BillRepository, public OrderWriteRepository {
 public:
  ~SalesRepository() override = default;

  virtual const std::string& businessId() const = 0;
  virtual bool isTraining() const = 0;

  // Business day.
  virtual QCoro::Task<void> cashIn(std::string dayId, std::string actorName, std::string actorUid) = 0;
  virtual QCoro::Task<void> cashOut(std::string dayId, std::string actorName, std::string actorUid) = 0;
  virtual Stream<std::optional<OpenDay>> watchOpenDay() = 0;
  virtual Stream<std::optional<std::string>> watchLastCashedOutDay() = 0;
  virtual QCoro::Task<std::optional<std::string>> recordedDayBefore(std::string dayId) = 0;
  virtual QCoro::Task<std::optional<std::string>> recordedDayAfter(std::string dayId) = 0;
  virtual Stream<CashOutBlockers> watchCashOutBlockers() = 0;

  // Table visits, orders and voids.
  virtual QCoro::Task<TableSessionModel> attachOrder(OrderModel order, TableSessionModel visit) = 0;
  virtual QCoro::Task<std::vector<TableSessionModel>> openSessions() = 0;
  virtual Stream<std::vector<TableSessionModel>> watchOpenSessions(std::string label) = 0;
  virtual QCoro::Task<std::vector<OrderModel>> ordersForSession(std::string visitId) = 0;
  virtual Stream<std::vector<OrderModel>> watchOrdersForSession(std::string visitId, std::string label) = 0;
  virtual QCoro::Task<void> closeSessionById(std::string visitId) = 0;
  virtual QCoro::Task<void> setTableReserved(std::string tableId, bool reserved) = 0;
  virtual Stream<std::set<std::string>> watchReservedTables() = 0;
  virtual Stream<LiveOrderList> watchOrders(std::string dayId, std::string label) = 0;
  virtual Stream<LiveOrderList> watchSubmittedOrders(std::string label) = 0;
  // voidOrderById comes from OrderWriteRepository.

  // Bills: createOrUpdateBill and markBillPaidAndClose come from BillRepository.
  virtual Stream<std::vector<SessionBillModel>> watchBills(std::string dayId, std::string label) = 0;

  // Takeout.
  virtual QCoro::Task<OrderModel> writeTakeoutOrder(OrderModel order) = 0;
  virtual QCoro::Task<void> setTakeoutFulfilment(OrderModel order, Fulfilment target) = 0;
  // setTakeoutFulfilmentById comes from OrderWriteRepository.
  virtual QCoro::Task<std::vector<OrderModel>> uncollectedTakeout() = 0;
  virtual Stream<LiveOrderList> watchUncollectedTakeout(std::string label) = 0;

  // Print queue.
  virtual QCoro::Task<void> requestPrint(std::vector<OrderModel> orders, std::chrono::microseconds staleClaimTime) = 0;
  virtual QCoro::Task<std::optional<OrderModel>> claimPrintJob(OrderModel order, std::string deviceId,
                                                               std::chrono::microseconds staleClaimTime) = 0;
  virtual QCoro::Task<void> recordPrintCopies(OrderModel order, std::int64_t copiesDone, std::string deviceId) = 0;
  virtual QCoro::Task<void> completePrintJob(OrderModel order, std::string deviceId) = 0;
  virtual QCoro::Task<void> releasePrintJob(OrderModel order, std::string deviceId) = 0;
  virtual QCoro::Task<void> failPrintJob(OrderModel order, std::string deviceId, std::string message) = 0;
  virtual QCoro::Task<void> holdPrintedUnrecorded(OrderModel order, std::string deviceId, std::string message) = 0;
  virtual QCoro::Task<void> markPrintCompleted(OrderModel order, std::string completedBy) = 0;
  virtual QCoro::Task<void> clearPrintState(OrderModel order) = 0;
  virtual QCoro::Task<void> cancelPrintJobs(std::vector<OrderModel> orders) = 0;
  virtual QCoro::Task<void> cancelPendingPrintJobs() = 0;
  virtual Stream<std::vector<OrderModel>> watchPrintJobs() = 0;
  virtual Stream<std::vector<OrderModel>> watchExpiredPrintJobs() = 0;
  virtual Stream<std::vector<OrderModel>> watchFailedPrintJobs() = 0;
  virtual Stream<std::vector<OrderModel>> watchHeldPrintJobs() = 0;
  virtual Stream<std::vector<OrderModel>> watchPrintQueue(std::optional<std::string> dayId) = 0;

  // Stored records.
  virtual Stream<std::vector<UnreadableRecord>> watchUnreadableRecords(std::string dayId) = 0;
  virtual Stream<std::optional<Instant>> watchNewestEventAt() = 0;
  // Menu item id -> quantity sold in the month ("YYYY-MM").
  virtual Stream<std::map<std::string, double>> watchItemSalesMonth(std::string month) = 0;

  // Records export and notice.
  virtual QCoro::Task<RecordsExport> exportRecords(bool allDays) = 0;
  virtual QCoro::Task<void> recordExport(RecordsExport exported, std::string uid) = 0;
  virtual Stream<RecordsExportStatus> watchExportStatus() = 0;
  virtual QCoro::Task<void> acceptRecordsNotice(int noticeVersion, std::string uid) = 0;
  virtual Stream<RecordsNotice> watchRecordsNotice() = 0;

  // Training switch.
  virtual QCoro::Task<bool> readTrainingMode() = 0;
  virtual QCoro::Task<void> recordTrainingSwitch(std::string deviceId, bool on, std::string uid) = 0;
};

}  // namespace quorvel
