// Table visits, dine-in orders, reservations and voids.
#include "core/data/sales/local_sales_repository.h"

#include "core/format/clock_format.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_time.h"
#include "core/format/money.h"
#include "core/format/text_trim.h"

namespace quorvel {

namespace {

// An absent time stays absent here, so an order with no print request goes to the insert without a
// made-up timestamp.
std::optional<std::string> timeText(const std::optional<Instant>& time) {
  if (!time) return std::nullopt;
  return ledgerTimestamp(*time);
}

template <class E>
std::optional<std::string> nameOf(const std::optional<E>& value) {
  if (!value) return std::nullopt;
  return enumName(*value);
}

// Must be given the print status as it stood before the void. Text not named here, such as
// "printing" or an unknown value, falls through to mayHavePrinted, so staff are told of a possible
// paper ticket rather than left unaware of one.
VoidPrintOutcome voidOutcomeFor(const std::string& printStatus) {
  if (printStatus == "pending") return VoidPrintOutcome::ticketCancelled;
  if (printStatus == "none" || printStatus == "failed" || printStatus == "cancelled") {
    return VoidPrintOutcome::nothingToRecall;
  }
  return VoidPrintOutcome::mayHavePrinted;
}

}  // namespace

// A missing day and an empty one are refused alike, because reads by day compare shift_id and
// would not find such an order under its day.
std::string LocalSalesRepository::shiftOf(const OrderModel& order) {
  if (!order.shiftId || order.shiftId->empty()) throw StateError("Order " + order.id + " is not filed under a shift.");
  return *order.shiftId;
}

// Writes the sealed event and the live row of one order. Callers run it inside a transaction,
// since refuseMissingSealedOrder treats an event without its row as damage to the file. The event
// kind is the caller's choice and is not checked against the order's status.
void LocalSalesRepository::insertOrder(LedgerDatabase& db, const OrderModel& order, std::string_view eventKind) {
  const StoredMap map = order.toMap();
  OrderModel::fromMap(map);  // a map that does not read back is never stored
  const std::string day = shiftOf(order);
  // The body keeps the map's own key order, as every file has stored it; the event's payload is
  // the canonical text of the same map.
  const std::string body = map.dump();
  // The event goes first because the row stores its number. With event 41, a paid takeout ticket
  // gets 41 in both submit_seq and paid_seq, while an unpaid table order gets 41 in submit_seq and
  // no paid_seq.
  const std::int64_t seq = db.appendEvent(order.createdByUid, eventKind, map, order.id);
  const bool paid = order.status == OrderStatus::paid;
  db.statement(
        "INSERT INTO orders (id, shift_id, session_id, body, status, print_status, print_requested_at, fulfilment, "
        "submit_seq, paid_seq, paid_by_uid, paid_by_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bindAll(order.id, day, order.sessionId, body, enumName(order.status), enumName(order.printStatus),
               timeText(order.printRequestedAt), nameOf(order.fulfilment), seq,
               paid ? std::optional<std::int64_t>(seq) : std::nullopt,
               paid ? order.createdByUid : std::nullopt, paid ? order.createdByName : std::nullopt)
      .run();
}

// Goes through the tolerant reader, so none can mean a damaged row as well as no row. Callers that
// must tell the two apart use liveOrder.
std::optional<OrderModel> LocalSalesRepository::orderById(LedgerDatabase& db, const std::string& id) {
  auto found = orders(db, "id = ?", {id});
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

// Returns the raw row even when its order cannot be built, so a damaged ticket can still be moved
// or voided from its columns. An empty result means no row; a result with an empty order means an
// unreadable one.
std::optional<LocalSalesRepository::LiveOrder> LocalSalesRepository::liveOrder(LedgerDatabase& db,
                                                                                const std::string& id) {
  auto rows = orderRows(db, "id = ?", {id});
  if (rows.empty()) return std::nullopt;
  LiveOrder live{rows.front(), std::nullopt};
  try {
    live.order = orderFromRow(db, live.row);
  } catch (...) {
    // Only damage to the row itself is tolerated. Another failure, such as one from the database,
    // goes on to the caller instead of passing for an unreadable order.
    if (!isRowDamage(std::current_exception())) throw;
  }
  return live;
}

// Tells an id that was never stored from one whose row has been lost: insertOrder puts the order's
// id in the event's ref_id, so an event without a row means damage. With no such event it returns,
// and the caller decides how to answer.
void LocalSalesRepository::refuseMissingSealedOrder(LedgerDatabase& db, const std::string& id) {
  // Only on the rare road of a missing order, so the scan of the order events costs nothing
  // where it matters.
  const bool sealed = !db.select("SELECT 1 AS found FROM fiscal_events WHERE kind IN (?, ?) AND ref_id = ? LIMIT 1",
                                 {std::string(fiscal_event_kind::kOrderSubmitted),
                                  std::string(fiscal_event_kind::kTakeoutPaid), id})
                           .empty();
  if (sealed) db.refuseAsDamaged("orders: a row the fiscal events record is missing");
}

LocalSalesRepository::ParsedRows<OrderModel> LocalSalesRepository::unpaidOrdersOn(LedgerDatabase& db,
                                                                                    const std::string& visitId) {
  // Uses parseRows directly, so that unreadable rows come back as failures. The tolerant reader
  // would leave them out, and a visit could then close over an unpaid order.
  return parseRows<OrderModel>(orderRows(db, "session_id = ? AND status = 'submitted'", {visitId}),
                               [&db](const LedgerRow& row) { return orderFromRow(db, row); });
}

// Throws unless the visit has no unpaid order. Unreadable orders are checked first, since their
// amount and time cannot be quoted in the message.
void LocalSalesRepository::refuseUnpaidOrdersOn(LedgerDatabase& db, const std::string& visitId) {
  const auto unpaid = unpaidOrdersOn(db, visitId);
  if (!unpaid.failures.empty()) {
    throw FriendlyMessageException("An order on this table could not be read. Open End of Day and void it there.");
  }
  if (unpaid.values.empty()) return;
  const OrderModel& first = unpaid.values.front();
  std::string table = trimText(first.tableName);
  if (table.empty()) table = "This table";
  // An order without a submission time is described by its creation time instead.
  const Instant at = first.submittedAt.value_or(first.createdAt);
  std::string text = table + " still has an unpaid order: " + Money::text(first.total()) + " at " +
                     formatClock(at.toLocalDateTime()).toStdString();
  // The message details one order and counts the rest: three unpaid orders give the first one's
  // amount and time, then "and 2 more".
  if (unpaid.values.size() > 1) text += " and " + std::to_string(unpaid.values.size() - 1) + " more";
  throw FriendlyMessageException(text + ". Void it first.");
}

void LocalSalesRepository::releaseReservation(LedgerDatabase& db, const std::string& tableId) {
  db.statement("DELETE FROM table_reservations WHERE table_id = ?").bindAll(tableId).run();
}

// Closes the visit and frees its table together, so callers run it inside a transaction. It does
// not look for unpaid orders; closeSessionById does that before calling. Without a final bill id
// the final_bill_id column is left as it was.
void LocalSalesRepository::closeVisit(LedgerDatabase& db, const std::string& visitId, const std::string& closedAt,
                                      const std::optional<std::string>& finalBillId) {
  // A missing or already closed visit ends here, before the reservation is touched. Otherwise a
  // repeated close would drop a reservation made for the next guests.
  const auto rows = db.select("SELECT table_id FROM sessions WHERE id = ? AND status <> 'closed'", {visitId});
  if (rows.empty()) return;
  releaseReservation(db, rows.front().text("table_id"));
  if (finalBillId) {
    db.statement("UPDATE sessions SET status = 'closed', closed_at = ?, final_bill_id = ? WHERE id = ? AND status <> 'closed'")
        .bindAll(closedAt, *finalBillId, visitId)
        .run();
  } else {
    db.statement("UPDATE sessions SET status = 'closed', closed_at = ? WHERE id = ? AND status <> 'closed'")
        .bindAll(closedAt, visitId)
        .run();
  }
}

// Stores a table order and opens its visit if the visit has no row yet, all in one transaction.
// Sending the same order id again stores nothing new and returns the visit as it now stands.
QCoro::Task<TableSessionModel> LocalSalesRepository::attachOrder(OrderModel order, TableSessionModel visit) {
  // A table order is paid through its bill: a paid one would record a payment that never
  // happened, and one placed on the counter would wait on the visit as uncollected takeout.
  if (order.status == OrderStatus::paid || order.fulfilment) {
    throw ArgumentError("order: a table order is written unpaid, with no place on the counter");
  }
  // Everything the operation needs is copied before the first wait: the repository may be gone
  // when the file has opened.
  const LedgerFuture dayLedger = dayLedger_;
  const LedgerFuture ledger = ledger_;
  const ClockFunction clock = clock_;
  auto dayDb = co_await dayLedger.get();
  auto db = co_await ledger.get();
  const Instant at = clock();
  co_return db->transaction([&]() -> TableSessionModel {
    std::string visitId = visit.id;
    if (auto stored = orderById(*db, order.id)) {
      // The visit to return is the one the stored order belongs to, even if the caller passed
      // another one this time.
      visitId = stored->sessionId;  // sent before: the stored order stands
    } else {
      const std::string openDay = openDayForSale(*dayDb);
      const auto rows = db->select("SELECT status, shift_id FROM sessions WHERE id = ?", {visit.id});
      std::string orderDay;
      if (!rows.empty()) {
        // Checked in the same transaction as the insert, so a bill settled while the order was on
        // its way cannot gain an unpaid order afterwards.
        if (rows.front().text("status") == "closed") {
          throw FriendlyMessageException("This table has just been settled. Open it again to start a new order.");
        }
        orderDay = rows.front().text("shift_id");  // a visit keeps the day it was opened under
      } else {
        // Only a new visit is checked against the open day. An order for an existing visit takes
        // that visit's day: a table opened under 2024-05-03 keeps its later orders there even once
        // 2024-05-04 is open.
        requireFiledUnder("Session " + visit.id, visit.shiftId, openDay);
        recordDay(*db, openDay, at);
        db->statement("INSERT INTO sessions (id, shift_id, table_id, status, opened_at, note) VALUES (?, ?, ?, ?, ?, ?)")
            .bindAll(visit.id, openDay, visit.tableId, "open", ledgerTimestamp(visit.openedAt), visit.note)
            .run();
        orderDay = openDay;
      }
      // The visit and day settled above replace whatever the caller had put in the order, so the
      // body, the event and the columns agree.
      const OrderModel filed = order.copyWith({.sessionId = visit.id, .shiftId = orderDay});
      insertOrder(*db, filed, fiscal_event_kind::kOrderSubmitted);
      // Blank ids do not take this shortcut; they go through the stored read below, so the row
      // reader decides what to make of them.
      if (rows.empty() && !isBlankText(visit.id) && !isBlankText(visit.tableId)) {
        // A visit opened by this order holds just what was written: no need to read it back.
        TableSessionModel opened = visit;
        // The caller's copy may carry state from elsewhere, so the fields the insert did not take
        // from it are set to match the new row. The total uses sumMoney, as a visit read back
        // does.
        opened.status = TableSessionStatus::open;
        opened.closedAt.reset();
        opened.finalBillId.reset();
        opened.shiftId = orderDay;
        opened.orderIds = {filed.id};
        opened.total = sumMoney({filed.total()});
        return opened;
      }
    }
    // Reached for a repeated order and for an order added to an existing visit, whose ids and
    // total must take in its earlier orders too.
    auto stored = sessions(*db, "id = ?", {visitId});
    if (stored.empty()) throw StateError("Session " + visitId + " could not be read back.");
    return std::move(stored.front());
  });
}

QCoro::Task<std::vector<TableSessionModel>> LocalSalesRepository::openSessions() {
  auto db = co_await ledger_.get();
  co_return sessions(*db, "status = 'open'", {});
}

Stream<std::vector<TableSessionModel>> LocalSalesRepository::watchOpenSessions(std::string label) {
  // Watches orders as well as sessions, because a visit's order ids and total are added up from
  // its orders. The memo lives in the callback, so it lasts from one read to the next.
  return watch<std::vector<TableSessionModel>>(
      {"sessions", "orders"}, [memo = newOrderReadMemo()](LedgerDatabase& db) { return sessions(db, "status = 'open'", {}, memo.get()); },
      std::move(label));
}

QCoro::Task<std::vector<OrderModel>> LocalSalesRepository::ordersForSession(std::string visitId) {
  auto db = co_await ledger_.get();
  // The condition ends the SQL text, so it can carry the ORDER BY. Event numbers put the orders in
  // the sequence they were stored.
  co_return orders(*db, "session_id = ? ORDER BY submit_seq", {visitId});
}

Stream<std::vector<OrderModel>> LocalSalesRepository::watchOrdersForSession(std::string visitId, std::string label) {
  return watch<std::vector<OrderModel>>(
      {"orders"}, [visitId, memo = newOrderReadMemo()](LedgerDatabase& db) {
        return orders(db, "session_id = ? ORDER BY submit_seq", {visitId}, memo.get());
      },
      std::move(label));
}

// Closes a visit without a final bill. The unpaid check and the close share one transaction, so no
// order can slip in between them. Closing a closed visit does nothing; an unknown id is an error.
QCoro::Task<void> LocalSalesRepository::closeSessionById(std::string visitId) {
  const std::string closedAt = ledgerTimestamp(now());
  const LedgerFuture ledger = ledger_;
  auto db = co_await ledger.get();
  db->transaction([&] {
    const auto rows = db->select("SELECT status FROM sessions WHERE id = ?", {visitId});
    if (rows.empty()) throw FriendlyMessageException("This table no longer exists.");
    if (rows.front().text("status") == "closed") return;
    refuseUnpaidOrdersOn(*db, visitId);
    closeVisit(*db, visitId, closedAt);
  });
}

QCoro::Task<void> LocalSalesRepository::setTableReserved(std::string tableId, bool reserved) {
  const std::string reservedAt = ledgerTimestamp(now());
  const LedgerFuture ledger = ledger_;
  auto db = co_await ledger.get();
  db->transaction([&] {
    if (reserved) {
      // OR IGNORE drops an insert that clashes with a stored row, so the earlier reserved_at stays
      // and no error is raised.
      db->statement("INSERT OR IGNORE INTO table_reservations (table_id, reserved_at) VALUES (?, ?)")
          .bindAll(tableId, reservedAt)
          .run();
    } else {
      releaseReservation(*db, tableId);
    }
  });
}

Stream<std::set<std::string>> LocalSalesRepository::watchReservedTables() {
  return watch<std::set<std::string>>(
      {"table_reservations"},
      [](LedgerDatabase& db) {
        std::set<std::string> tables;
        for (const auto& row : db.select("SELECT table_id FROM table_reservations")) tables.insert(row.text("table_id"));
        return tables;
      },
      "reserved tables");
}

Stream<LiveOrderList> LocalSalesRepository::watchOrders(std::string dayId, std::string label) {
  return watch<LiveOrderList>(
      {"orders"},
      [dayId, memo = newOrderReadMemo()](LedgerDatabase& db) {
        // Filters by day alone, so paid and cancelled orders are in the list too.
        return LiveOrderList(orders(db, "shift_id = ?", {dayId}, memo.get()));
      },
      std::move(label));
}

Stream<LiveOrderList> LocalSalesRepository::watchSubmittedOrders(std::string label) {
  return watch<LiveOrderList>(
      {"orders"},
      [memo = newOrderReadMemo()](LedgerDatabase& db) {
        // Not limited to a day: an unpaid order left from an earlier day still shows.
        return LiveOrderList(orders(db, "status = 'submitted'", {}, memo.get()));
      },
      std::move(label));
}

// Voids an order by appending a void event and marking the row cancelled; the body stays as
// submitted. The result's first field says whether this call did the void: an unknown or already
// cancelled order gives false. The second tells what may have become of its kitchen ticket.
QCoro::Task<VoidResult> LocalSalesRepository::voidOrderById(std::string orderId, std::optional<std::string> actorName,
                                                            std::string reason, std::optional<std::string> actorUid) {
  if (isBlankText(reason)) throw FriendlyMessageException("Give a reason for the void.");
  if (!actorUid || isBlankText(*actorUid)) throw FriendlyMessageException("Sign in again to void an order.");
  const std::string voidedAt = ledgerTimestamp(now());
  const LedgerFuture ledger = ledger_;
  auto db = co_await ledger.get();
  co_return db->transaction([&]() -> VoidResult {
    const auto live = liveOrder(*db, orderId);
    // Must come before the false answer below, or an order lost from the table would look like one
    // that never existed.
    if (!live) refuseMissingSealedOrder(*db, orderId);
    if (!live || live->row.text("status") == "cancelled") return {false, VoidPrintOutcome::nothingToRecall};
    const LedgerRow& row = live->row;
    const std::string status = row.text("status");
    // A paid order with no fulfilment is a table order settled through a bill. A paid takeout
    // ticket has a fulfilment and passes, since it has no separate bill.
    if (status == "paid" && row.isNull("fulfilment")) {
      throw FriendlyMessageException("This order is on a paid bill and can't be voided.");
    }
    const std::string printStatus = row.text("print_status");
    // Taken from the row as first read. After the update below the status would be "cancelled",
    // which gives nothingToRecall even for a ticket that was printing.
    const VoidPrintOutcome outcome = voidOutcomeFor(printStatus);
    if (printStatus == "pending" || printStatus == "printing") {
      // Before the status moves: the file freezes a voided order's print columns.
      db->statement(
            "UPDATE orders SET print_status = 'cancelled', print_started_at = NULL, print_claimed_by = NULL, "
            "print_completed_by = NULL, print_error = NULL WHERE id = ?")
          .bindAll(orderId)
          .run();
    }
    nlohmann::ordered_json payload = {{"orderId", orderId}, {"shiftId", row.text("shift_id")}, {"reason", reason}};
    // The amounts need a readable body. Without one the event carries the unreadable flag in their
    // place, so a damaged order can still be voided. A subtotal of 1250 pence is stored as 12.5.
    if (live->order) {
      const ChargeBreakdown charges = live->order->chargesWithTaxRate(live->order->taxRate);
      payload["subtotal"] = double(charges.subtotalPence) / 100.0;
      payload["amount"] = charges.total();
    } else {
      payload["unreadable"] = true;
    }
    payload["wasPaid"] = status == "paid";
    // A missing name is written as an explicit null, so the key is present in the payload either
    // way.
    payload["actorName"] = actorName ? StoredMap(*actorName) : StoredMap(nullptr);
    payload["voidedAt"] = voidedAt;
    // The event comes before the update because the row keeps its number in void_seq. The monthly
    // item sales match that number to the event to take the voided quantities away.
    const std::int64_t seq = db->appendEvent(actorUid, fiscal_event_kind::kOrderVoided, payload, orderId);
    db->statement(
          "UPDATE orders SET status = 'cancelled', voided_by_uid = ?, voided_by_name = ?, void_reason = ?, "
          "voided_at = ?, void_seq = ? WHERE id = ?")
        .bindAll(*actorUid, actorName, reason, voidedAt, seq, orderId)
        .run();
    return {true, outcome};
  });
}

}  // namespace quorvel
