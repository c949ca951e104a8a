// Kitchen tickets: the print columns of each order row form the print queue. They are live
// state, not sales: nothing here appends a fiscal event.
#include "core/data/sales/local_sales_repository.h"

#include "core/data/sales/held_print_job_sql.h"
#include "core/ledger/ledger_statement_values.h"
#include "core/ledger/ledger_time.h"

#include <utility>

namespace quorvel {

namespace {

using namespace std::chrono_literals;

// Shared by both cancel operations. A ticket in 'printing' is left out, so cancelling never pulls
// a job from under the device that claimed it.
constexpr std::string_view kCancellableTicketSql = "print_status = 'pending' AND status <> 'cancelled'";

constexpr const char* kNoLongerExists = "This ticket no longer exists.";
constexpr const char* kVoidedTicket = "This order was voided. Its ticket can't be printed.";

// Column and new value, in the order they are written.
using ColumnChanges = std::vector<std::pair<std::string_view, LedgerValue>>;

// "UPDATE orders SET a = ?, b = ? WHERE <condition>": names exactly the columns it changes, so
// only the file's rules on those columns run. Tells whether a row changed.
bool updatePrintColumns(LedgerDatabase& db, const ColumnChanges& changes, std::string_view condition,
                        const std::vector<LedgerValue>& parameters) {
  // Column names and the condition are joined in as text, so they must come from constants in this
  // file; values travel only as bound parameters. copiesChanges with "id = ?" gives "UPDATE orders
  // SET print_copies_done = ? WHERE id = ?".
  std::string sql = "UPDATE orders SET ";
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += changes[i].first;
    sql += " = ?";
  }
  sql += " WHERE ";
  sql += condition;
  auto statement = db.prepare(sql);
  // SQLite numbers parameters from 1, and the SET values come before those of the condition. A
  // claim binds its four changes to 1 to 4 and the order id to 5, so the two loops must keep this
  // order.
  int index = 1;
  for (const auto& change : changes) bindLedgerValue(statement, index++, change.second);
  for (const auto& parameter : parameters) bindLedgerValue(statement, index++, parameter);
  return statement.run() > 0;
}

// The error has to be cleared along with the claim, because isHeld reads 'printing' with an error
// as a held ticket. The copies already sent are left as they are.
ColumnChanges claimChanges(const std::string& startedAt, const std::string& deviceId) {
  return {{"print_status", std::string("printing")},
          {"print_started_at", startedAt},
          {"print_claimed_by", deviceId},
          {"print_error", nullptr}};
}

// Writes a total, not an increment, so recording the same count twice does no harm.
ColumnChanges copiesChanges(std::int64_t copiesDone) { return {{"print_copies_done", copiesDone}}; }

ColumnChanges completeChanges(const std::string& printedAt, const std::string& deviceId) {
  return {{"print_status", std::string("printed")},
          {"printed_at", printedAt},
          {"print_completed_by", deviceId},
          {"print_error", nullptr}};
}

// Keeps the request time and the copies sent, so the ticket returns to its former place in the
// request order and the next claim can see how far printing got.
ColumnChanges releaseChanges() {
  return {{"print_status", std::string("pending")},
          {"print_started_at", nullptr},
          {"print_claimed_by", nullptr},
          {"print_error", nullptr}};
}

// Leaves the claim columns filled, but since the status is no longer 'printing', any later
// ownedMove by the same device writes nothing.
ColumnChanges failChanges(const std::string& message) {
  return {{"print_status", std::string("failed")}, {"print_error", message}};
}

// The status stays 'printing'; adding an error to it is what makes the ticket held. The claiming
// device still passes the ownedMove check afterwards.
ColumnChanges holdChanges(const std::string& message) { return {{"print_error", message}}; }

// Unlike completeChanges, this also wipes the claim and its start time, as the ticket may be in
// any print status when staff mark it.
ColumnChanges markPrintedChanges(const std::string& printedAt, const std::string& completedBy) {
  return {{"print_status", std::string("printed")}, {"printed_at", printedAt},          {"print_started_at", nullptr},
          {"print_claimed_by", nullptr},            {"print_completed_by", completedBy}, {"print_error", nullptr}};
}

// Puts every print column back to its unqueued value. With status 'none' the ticket also drops out
// of watchPrintQueue.
ColumnChanges clearChanges() {
  return {{"print_status", std::string("none")},
          {"print_requested_at", nullptr},
          {"print_started_at", nullptr},
          {"printed_at", nullptr},
          {"print_claimed_by", nullptr},
          {"print_completed_by", nullptr},
          {"print_error", nullptr},
          {"print_copies_done", std::int64_t{0}}};
}

// Keeps the request time, the completion time and the copies sent.
ColumnChanges cancelChanges() {
  // 'cancelled' is not among the statuses whose copies requestPrint carries over, so the count
  // kept here goes back to 0 if the ticket is queued again.
  return {{"print_status", std::string("cancelled")},
          {"print_started_at", nullptr},
          {"print_claimed_by", nullptr},
          {"print_completed_by", nullptr},
          {"print_error", nullptr}};
}

bool isHeld(const OrderModel& order) {
  return order.printStatus == OrderPrintStatus::printing && order.printError.has_value();
}

// Why a stored ticket can't be queued again, or none when it can.
std::optional<std::string> requestRefusal(const std::optional<OrderModel>& stored, Instant now,
                                          std::chrono::microseconds staleClaimTime) {
  if (!stored) return kNoLongerExists;
  if (stored->status == OrderStatus::cancelled) return kVoidedTicket;
  // Tested before the claim's age, so a held ticket is refused however old its claim is; otherwise
  // a stale claim could let a ticket that already came out print twice.
  if (isHeld(*stored)) return "This ticket already printed. Check the ticket, then tap Mark Printed.";
  // A 'printing' ticket is refused only while its claim is still good. Once the claim can be taken
  // over, a new request may replace it.
  if (stored->printStatus == OrderPrintStatus::printing && !stored->isPrintClaimable(now, staleClaimTime)) {
    return "This ticket is printing now.";
  }
  return std::nullopt;
}

// A staff move on one ticket, one statement that skips a voided order; when it changed nothing,
// refuses with the reason: the order is gone, or it was voided.
void staffMove(LedgerDatabase& db, const ColumnChanges& changes, const std::string& orderId) {
  // The update and the lookup that explains its failure share one transaction, so the reason given
  // matches the state that stopped the update.
  db.transaction([&] {
    if (updatePrintColumns(db, changes, "id = ? AND status <> 'cancelled'", {orderId})) return;
    const bool exists = !db.select("SELECT 1 AS found FROM orders WHERE id = ?", {orderId}).empty();
    // Runs only for a missing order and before the general message, so a more specific refusal can
    // come first; if it returns, kNoLongerExists is thrown.
    if (!exists) LocalSalesRepository::refuseMissingSealedOrder(db, orderId);
    throw FriendlyMessageException(exists ? kVoidedTicket : kNoLongerExists);
  });
}

// A move only the claiming device may make, read and written in one transaction: a device whose
// claim expired and was taken over, or whose order was voided or reset, writes nothing.
QCoro::Task<void> ownedMove(LedgerFuture ledger, std::string orderId, std::string deviceId, ColumnChanges changes) {
  // All parameters are taken by value, so the coroutine owns them while it waits here; references
  // to the caller's strings could dangle by the time it resumes.
  auto db = co_await ledger.get();
  db->transaction([&] {
    const auto stored = LocalSalesRepository::orderById(*db, orderId);
    if (!stored) LocalSalesRepository::refuseMissingSealedOrder(*db, orderId);
    // If device A's claim was taken over by device B, A's late completion finds B's id here and
    // stops. The return is silent: the caller gets a normally finished task and is not told that
    // nothing was written.
    if (!stored || stored->status == OrderStatus::cancelled || stored->printStatus != OrderPrintStatus::printing ||
        stored->printClaimedByDeviceId != deviceId) {
      return;
    }
    updatePrintColumns(*db, changes, "id = ?", {orderId});
  });
}

// The oldest request time that still counts as recent: 24 hours before now. Worked out on each
// run; the queries run again on changes of orders, not as time passes.
std::string printWindowStart(Instant now) { return ledgerTimestamp(now.minus(24h)); }

}  // namespace

QCoro::Task<void> LocalSalesRepository::requestPrint(std::vector<OrderModel> toPrint,
                                                     std::chrono::microseconds staleClaimTime) {
  if (toPrint.empty()) co_return;
  // The members are copied before the first wait, so nothing after it reads them through this
  // object.
  const LedgerFuture ledger = ledger_;
  const ClockFunction clock = clock_;
  auto db = co_await ledger.get();
  const Instant at = clock();  // one time for every ticket of the request
  const std::string requestedAt = ledgerTimestamp(at);
  db->transaction([&] {
    std::optional<std::string> firstRefusal;
    bool queued = false;
    // The right-hand sides of an SQLite UPDATE see the row as it was, so the CASE tests the old
    // status even though the same statement sets 'pending'. A ticket that failed after 1 copy
    // keeps 1, while one already 'printed' with 2 starts again at 0.
    auto queue = db->prepare(
        "UPDATE orders SET print_status = 'pending', print_requested_at = ?, print_started_at = NULL, "
        "printed_at = NULL, print_claimed_by = NULL, print_completed_by = NULL, print_error = NULL, "
        "print_copies_done = CASE WHEN print_status IN ('pending', 'printing', 'failed') "
        "THEN print_copies_done ELSE 0 END WHERE id = ?");
    for (const auto& order : toPrint) {
      // Decides on the stored row, not on the caller's model, which may be out of date. An order
      // listed twice is read as 'pending' the second time and simply queued again with the same
      // values.
      const auto stored = orderById(*db, order.id);
      if (!stored) refuseMissingSealedOrder(*db, order.id);
      if (auto refusal = requestRefusal(stored, at, staleClaimTime)) {
        if (!firstRefusal) firstRefusal = std::move(refusal);
        continue;
      }
      // SQLite needs a statement reset after a run before it can be bound again for the next
      // ticket.
      queue.reset();
      queue.bindAll(requestedAt, order.id).run();
      queued = true;
    }
    // A refusal is told only when nothing was queued. With three tickets, one of them voided, the
    // other two are queued and the call succeeds; if all three are refused, the first reason is
    // thrown.
    if (!queued && firstRefusal) throw FriendlyMessageException(*firstRefusal);
  });
}

QCoro::Task<std::optional<OrderModel>> LocalSalesRepository::claimPrintJob(OrderModel order, std::string deviceId,
                                                                           std::chrono::microseconds staleClaimTime) {
  const LedgerFuture ledger = ledger_;
  const ClockFunction clock = clock_;
  auto db = co_await ledger.get();
  // Read after the wait, so the age of an existing claim is judged at the moment of claiming.
  const Instant at = clock();
  // Checking and claiming in one transaction means that of two devices asking for the same ticket,
  // the second sees the first one's claim.
  co_return db->transaction([&]() -> std::optional<OrderModel> {
    auto stored = orderById(*db, order.id);
    if (!stored) refuseMissingSealedOrder(*db, order.id);
    if (!stored || !stored->isPrintClaimable(at, staleClaimTime)) return std::nullopt;
    updatePrintColumns(*db, claimChanges(ledgerTimestamp(at), deviceId), "id = ?", {order.id});
    // Mirrors claimChanges on the model already read, so the caller gets the ticket as it now
    // stands without another query. A column added there must be added here too.
    stored->printStatus = OrderPrintStatus::printing;
    stored->printingStartedAt = at;
    stored->printClaimedByDeviceId = deviceId;
    stored->printError.reset();
    return stored;
  });
}

QCoro::Task<void> LocalSalesRepository::recordPrintCopies(OrderModel order, std::int64_t copiesDone,
                                                          std::string deviceId) {
  // Zero is allowed. As this is a coroutine, the error reaches the caller when the task is
  // awaited.
  if (copiesDone < 0) throw ArgumentError("copiesDone: must be 0 or more");
  auto moved = ownedMove(ledger_, order.id, std::move(deviceId), copiesChanges(copiesDone));
  co_await std::move(moved);
}

QCoro::Task<void> LocalSalesRepository::completePrintJob(OrderModel order, std::string deviceId) {
  // Taken before waiting for the ledger, so a slow opening does not shift the printing time. The
  // device id serves both as the claim to check and as the recorded completer, hence it is not
  // moved.
  const std::string printedAt = ledgerTimestamp(now());
  auto moved = ownedMove(ledger_, order.id, deviceId, completeChanges(printedAt, deviceId));
  co_await std::move(moved);
}

QCoro::Task<void> LocalSalesRepository::releasePrintJob(OrderModel order, std::string deviceId) {
  auto moved = ownedMove(ledger_, order.id, std::move(deviceId), releaseChanges());
  co_await std::move(moved);
}

QCoro::Task<void> LocalSalesRepository::failPrintJob(OrderModel order, std::string deviceId, std::string message) {
  auto moved = ownedMove(ledger_, order.id, std::move(deviceId), failChanges(message));
  co_await std::move(moved);
}

QCoro::Task<void> LocalSalesRepository::holdPrintedUnrecorded(OrderModel order, std::string deviceId,
                                                              std::string message) {
  auto moved = ownedMove(ledger_, order.id, std::move(deviceId), holdChanges(message));
  co_await std::move(moved);
}

QCoro::Task<void> LocalSalesRepository::markPrintCompleted(OrderModel order, std::string completedBy) {
  const LedgerFuture ledger = ledger_;
  const ClockFunction clock = clock_;
  auto db = co_await ledger.get();
  // No claim is checked: staff can settle a held ticket, or one claimed by another device. Only a
  // missing or voided order is refused.
  staffMove(*db, markPrintedChanges(ledgerTimestamp(clock()), completedBy), order.id);
}

QCoro::Task<void> LocalSalesRepository::clearPrintState(OrderModel order) {
  const LedgerFuture ledger = ledger_;
  auto db = co_await ledger.get();
  staffMove(*db, clearChanges(), order.id);
}

QCoro::Task<void> LocalSalesRepository::cancelPrintJobs(std::vector<OrderModel> toCancel) {
  if (toCancel.empty()) co_return;
  const LedgerFuture ledger = ledger_;
  auto db = co_await ledger.get();
  db->transaction([&] {
    bool cancelled = false;
    std::optional<std::string> reason;
    const std::string condition = "id = ? AND " + std::string(kCancellableTicketSql);
    const ColumnChanges changes = cancelChanges();
    for (const auto& order : toCancel) {
      // The condition sits inside the UPDATE, so a ticket claimed in the meantime is not matched,
      // and the lookup below then finds out why.
      if (updatePrintColumns(*db, changes, condition, {order.id})) {
        cancelled = true;
        continue;
      }
      if (reason) continue;  // only the first reason is told
      const auto rows = db->select("SELECT status, print_status FROM orders WHERE id = ?", {order.id});
      if (rows.empty()) {
        refuseMissingSealedOrder(*db, order.id);
        reason = kNoLongerExists;
      } else if (rows.front().optionalText("status") == "cancelled") {
        reason = kVoidedTicket;
      } else if (rows.front().optionalText("print_status") != "cancelled") {
        reason = "This ticket is no longer waiting to print.";
      }  // already cancelled: nothing to say
    }
    // As in requestPrint, one success hides the refusals. If every ticket was already cancelled
    // there is no reason either, so the call ends quietly.
    if (!cancelled && reason) throw FriendlyMessageException(*reason);
  });
}

QCoro::Task<void> LocalSalesRepository::cancelPendingPrintJobs() {
  const LedgerFuture ledger = ledger_;
  auto db = co_await ledger.get();
  // The condition has no placeholder, so the parameter list is empty. The result is ignored: an
  // empty queue is not an error here.
  db->transaction([&] { updatePrintColumns(*db, cancelChanges(), kCancellableTicketSql, {}); });
}

Stream<std::vector<OrderModel>> LocalSalesRepository::watchPrintJobs() {
  return watch<std::vector<OrderModel>>(
      {"orders"},
      [clock = clock_, memo = newOrderReadMemo()](LedgerDatabase& db) {
        // A missing request time counts as recent. With the same cutoff, this query (>= or NULL)
        // and the one in watchExpiredPrintJobs (<) split the waiting and printing tickets with no
        // overlap and no gap.
        return orders(db,
                      "print_status IN ('pending', 'printing') AND (print_requested_at IS NULL OR "
                      "print_requested_at >= ?) ORDER BY print_requested_at",
                      {printWindowStart(clock())}, memo.get());
      },
      "auto-print");
}

Stream<std::vector<OrderModel>> LocalSalesRepository::watchExpiredPrintJobs() {
  return watch<std::vector<OrderModel>>(
      {"orders"},
      [clock = clock_, memo = newOrderReadMemo()](LedgerDatabase& db) {
        // A NULL request time is never less than the cutoff in SQL, so such tickets stay out of
        // this list and appear in watchPrintJobs.
        return orders(db,
                      "print_status IN ('pending', 'printing') AND print_requested_at < ? ORDER BY print_requested_at",
                      {printWindowStart(clock())}, memo.get());
      },
      "expired print jobs");
}

Stream<std::vector<OrderModel>> LocalSalesRepository::watchFailedPrintJobs() {
  return watch<std::vector<OrderModel>>(
      {"orders"},
      [clock = clock_, memo = newOrderReadMemo()](LedgerDatabase& db) {
        return orders(db,
                      "print_status = 'failed' AND status <> 'cancelled' AND (print_requested_at IS NULL OR "
                      "print_requested_at >= ?) ORDER BY print_requested_at DESC",
                      {printWindowStart(clock())}, memo.get());
      },
      "failed print alerts");
}

Stream<std::vector<OrderModel>> LocalSalesRepository::watchHeldPrintJobs() {
  return watch<std::vector<OrderModel>>(
      {"orders"},
      [memo = newOrderReadMemo()](LedgerDatabase& db) {
        // Has no time window, so a held ticket stays listed until it is settled or its order is
        // voided.
        return orders(db, std::string(heldPrintJobSql) + " AND status <> 'cancelled' ORDER BY print_requested_at DESC",
                      {}, memo.get());
      },
      "held print alerts");
}

Stream<std::vector<OrderModel>> LocalSalesRepository::watchPrintQueue(std::optional<std::string> dayId) {
  return watch<std::vector<OrderModel>>(
      {"orders"},
      [clock = clock_, dayId, memo = newOrderReadMemo()](LedgerDatabase& db) {
        // Every ticket of the open day that was ever queued, any ticket waiting or printing, and
        // any recent failure; newest request first. Without an open day, shift_id = NULL matches
        // nothing.
        const LedgerValue day = dayId ? LedgerValue(*dayId) : LedgerValue(nullptr);
        // The placeholders are filled in order, the day first and then the cutoff. The outer
        // brackets keep 'none' excluded from all three alternatives, since AND binds tighter than
        // OR.
        return orders(db,
                      "print_status <> 'none' AND (shift_id = ? OR print_status IN ('pending', 'printing') "
                      "OR (print_status = 'failed' AND (print_requested_at IS NULL OR print_requested_at >= ?))) "
                      "ORDER BY print_requested_at DESC",
                      {day, printWindowStart(clock())}, memo.get());
      },
      "print queue");
}

}  // namespace quorvel
