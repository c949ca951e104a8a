/*
 * Builds test history in a sales database from two linked steps and a separate day event.
 * openVisit inserts an open session and its orders and returns those orders; settle takes that
 * same list, appends one payment event and uses the event's sequence number to tie the paid bill
 * and orders together. cashEvent appends an event for a day, so the caller places it before or
 * after that day's visits. The steps share the database, the acting person and one id counter.
 */
#pragma once

// Writes a sales file's history for the sales benches with the repository's own steps (events
// chained, rows the file's rules accept): table visits of orders, each settled the way settlement
// writes it, inside the caller's transactions.

#include "core/data/sales/local_sales_repository.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/ledger/ledger_time.h"
#include "core/sales_domain/order_model.h"
#include "core/sales_domain/session_bill_model.h"
#include "features/orders/services/session_bill_service.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using quorvel::Instant;
using quorvel::LedgerDatabase;
using quorvel::LocalSalesRepository;
using quorvel::OrderModel;

// Filled by position in braces, so the order of the fields matters. The database is held by
// reference and must outlive the writer.
struct HistoryWriter {
  LedgerDatabase& db;
  std::string uid;
  std::string actor;
  // The order with its id, visit, day, table number and time.
  std::function<OrderModel(const std::string& id, const std::string& visitId, const std::string& dayId, int table,
                           Instant at)>
      makeOrder;
  // One counter serves every prefix: a first visit of two orders, then settled, gives session_1,
  // order_2, order_3 and bill_4. A new writer starts again at 1, so a second one on the same file
  // would repeat ids.
  long long nextId = 0;

  std::string newId(const char* prefix) { return std::string(prefix) + std::to_string(++nextId); }

  std::vector<OrderModel> openVisit(const std::string& dayId, int table, Instant at, int orders) {
    const std::string visitId = newId("session_");
    db.prepare("INSERT INTO sessions (id, shift_id, table_id, status, opened_at, note) VALUES (?, ?, ?, 'open', ?, '')")
        .bindAll(visitId, dayId, "table_" + std::to_string(table), quorvel::ledgerTimestamp(at))
        .run();
    std::vector<OrderModel> placed;
    for (int i = 0; i < orders; ++i) {
      placed.push_back(makeOrder(newId("order_"), visitId, dayId, table, at));
      LocalSalesRepository::insertOrder(db, placed.back(), quorvel::fiscal_event_kind::kOrderSubmitted);
    }
    return placed;
  }

  // The orders' payment event, the paid bill, the orders marked paid and the visit closed.
  void settle(const std::vector<OrderModel>& orders, const std::string& dayId, Instant at) {
    quorvel::SessionBillModel bill;
    bill.id = newId("bill_");
    bill.sessionId = orders.front().sessionId;
    bill.tableId = orders.front().tableId;
    bill.tableName = orders.front().tableName;
    bill.items = quorvel::SessionBillService::billLines(orders);
    bill.createdAt = at;
    bill.closedAt = at;
    bill.subtotal = quorvel::SessionBillService::billableSubtotal(orders);
    bill.total = bill.subtotal;
    bill.currencyCode = "GBP";
    bill.currencySymbol = "\u00A3";
    for (const auto& order : orders) bill.orderIds.push_back(order.id);
    // Taken after the order ids are filled in, since later changes to the bill would not reach the
    // map. The event and the bill's row both store this map.
    quorvel::StoredMap map = bill.toMap();
    map["settlementStatus"] = "paid";
    map["paymentMethod"] = "card";
    map["paidByUid"] = uid;
    map["paidByName"] = actor;
    const std::string paidAt = quorvel::ledgerTimestamp(at);
    map["paidAt"] = paidAt;
    // Appended before the rows are written, because the bill and each order store its sequence
    // number.
    const std::int64_t seq = db.appendEvent(uid, quorvel::fiscal_event_kind::kBillPaid, map, bill.id);
    db.prepare(
          "INSERT INTO bills (id, shift_id, session_id, body, settlement_status, paid_by_uid, paid_by_name, paid_at, "
          "payment_method, paid_seq) VALUES (?, ?, ?, ?, 'paid', ?, ?, ?, 'card', ?)")
        .bindAll(bill.id, dayId, bill.sessionId, map.dump(), uid, actor, paidAt, seq)
        .run();
    auto pay = db.prepare(
        "UPDATE orders SET status = 'paid', session_bill_id = ?, paid_by_uid = ?, paid_by_name = ?, paid_seq = ? "
        "WHERE id = ?");
    for (const auto& order : orders) {
      // The statement is prepared once and reset before each order's values are bound.
      pay.reset();
      pay.bindAll(bill.id, uid, actor, seq, order.id).run();
    }
    LocalSalesRepository::closeVisit(db, bill.sessionId, paidAt, bill.id);
  }

  void cashEvent(std::string_view kind, const std::string& dayId) {
    db.appendEvent(uid, kind, {{"dayId", dayId}, {"uid", uid}, {"actorName", actor}}, dayId);
  }
};

}  // namespace bench
