// Table bills: the unpaid bill while the cashier prepares it, and settlement in one transaction.
#include "core/data/sales/local_sales_repository.h"

#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_ids.h"
#include "core/ledger/ledger_time.h"

namespace quorvel {

namespace {

constexpr const char* kStaleBill = "This bill is out of date. Try again.";

void refuseUnreadableOrdersOn(LedgerDatabase& db, const std::string& visitId) {
  if (!LocalSalesRepository::unpaidOrdersOn(db, visitId).failures.empty()) {
    throw FriendlyMessageException("An order on this table could not be read. Open End of Day and void it there.");
  }
}

// Every order on the bill must still be stored and unpaid: one voided or paid meanwhile means
// the bill was drawn up from an older state of the table.
void refuseStaleBill(LedgerDatabase& db, const std::vector<OrderModel>& orders) {
  for (const auto& order : orders) {
    const auto rows = db.select("SELECT status FROM orders WHERE id = ?", {order.id});
    if (rows.empty()) LocalSalesRepository::refuseMissingSealedOrder(db, order.id);
    if (rows.empty() || rows.front().text("status") != "submitted") throw FriendlyMessageException(kStaleBill);
  }
}

// A bill is filed under a real day: any other id could never be exported, nor changed again.
void requireBillDay(const std::string& dayId) {
  if (!isDayId(dayId)) throw ArgumentError("dayId: not a YYYY-MM-DD day");
}

}  // namespace

QCoro::Task<void> LocalSalesRepository::createOrUpdateBill(SessionBillModel bill, std::vector<OrderModel> orders,
                                                           std::string dayId) {
  requireBillDay(dayId);
  const LedgerFuture ledger = ledger_;
  auto db = co_await ledger.get();
  const std::string body = bill.toMap().dump();
  // The stored text must read back as this unpaid bill before anything is written.
  StoredMap readBack = decodeBody(body);
  readBack["id"] = bill.id;
  readBack["settlementStatus"] = "unpaid";
  readBack["paymentMethod"] = nullptr;
  SessionBillModel::fromMap(readBack);
  db->transaction([&] {
    if (!db->select("SELECT 1 FROM bills WHERE id = ?", {bill.id}).empty()) {
      db->statement("UPDATE bills SET body = ? WHERE id = ?").bindAll(body, bill.id).run();
    } else {
      db->statement("INSERT INTO bills (id, shift_id, session_id, body, settlement_status) VALUES (?, ?, ?, ?, 'unpaid')")
          .bindAll(bill.id, dayId, bill.sessionId, body)
          .run();
    }
    auto& link = db->statement("UPDATE orders SET session_bill_id = ? WHERE id = ? AND status = 'submitted'");
    for (const auto& order : orders) {
      link.reset();
      link.bindAll(bill.id, order.id).run();
    }
  });
}

QCoro::Task<SessionBillModel> LocalSalesRepository::markBillPaidAndClose(
    std::optional<std::string> actorName, SessionBillModel bill, std::vector<OrderModel> billableOrders,
    std::optional<std::int64_t> cashReceivedPence, PaymentMethod method, TableSessionModel closedVisit,
    std::string dayId, std::optional<std::string> actorUid) {
  requireBillDay(dayId);
  const std::string paidAt = ledgerTimestamp(now());
  const LedgerFuture ledger = ledger_;
  auto db = co_await ledger.get();
  co_return db->transaction([&]() -> SessionBillModel {
    const auto stored = db->select("SELECT * FROM bills WHERE id = ?", {bill.id});
    if (!stored.empty() && stored.front().text("settlement_status") == "paid") {
      return billFromRow(*db, stored.front());  // settled before: nothing changes
    }
    refuseUnreadableOrdersOn(*db, closedVisit.id);
    refuseStaleBill(*db, billableOrders);

    StoredMap map = bill.toMap();
    map["settlementStatus"] = "paid";
    map["paymentMethod"] = enumName(method);
    StoredMap orderIds = StoredMap::array();
    for (const auto& order : billableOrders) orderIds.push_back(order.id);
    map["orderIds"] = orderIds;
    map["paidByUid"] = actorUid ? StoredMap(*actorUid) : StoredMap(nullptr);
    map["paidByName"] = actorName ? StoredMap(*actorName) : StoredMap(nullptr);
    map["paidAt"] = paidAt;
    if (cashReceivedPence) map["cashReceived"] = double(*cashReceivedPence) / 100.0;
    SessionBillModel paid = SessionBillModel::fromMap(map);

    const std::string body = map.dump();  // in the map's own key order, as the unpaid bill's
    const std::int64_t seq = db->appendEvent(actorUid, fiscal_event_kind::kBillPaid, map, bill.id);
    if (!stored.empty()) {
      db->statement(
            "UPDATE bills SET body = ?, settlement_status = 'paid', paid_by_uid = ?, paid_by_name = ?, paid_at = ?, "
            "payment_method = ?, paid_seq = ? WHERE id = ?")
          .bindAll(body, actorUid, actorName, paidAt, enumName(method), seq, bill.id)
          .run();
    } else {
      db->statement(
            "INSERT INTO bills (id, shift_id, session_id, body, settlement_status, paid_by_uid, paid_by_name, paid_at, "
            "payment_method, paid_seq) VALUES (?, ?, ?, ?, 'paid', ?, ?, ?, ?, ?)")
          .bindAll(bill.id, dayId, bill.sessionId, body, actorUid, actorName, paidAt, enumName(method), seq)
          .run();
    }
    auto& settle = db->statement(
        "UPDATE orders SET status = 'paid', session_bill_id = ?, paid_by_uid = ?, paid_by_name = ?, paid_seq = ? "
        "WHERE id = ?");
    for (const auto& order : billableOrders) {
      settle.reset();
      settle.bindAll(bill.id, actorUid, actorName, seq, order.id).run();
    }
    // The file refuses to close a visit that still holds an unpaid order (one added after the
    // bill was drawn up): the whole payment then rolls back.
    closeVisit(*db, closedVisit.id, closedVisit.closedAt ? ledgerTimestamp(*closedVisit.closedAt) : paidAt, bill.id);
    return paid;
  });
}

Stream<std::vector<SessionBillModel>> LocalSalesRepository::watchBills(std::string dayId, std::string label) {
  return watch<std::vector<SessionBillModel>>(
      {"bills"},
      [dayId](LedgerDatabase& db) {
        return tolerantRows<SessionBillModel>(
            db, db.select("SELECT * FROM bills WHERE shift_id = ?", {dayId}),
            [&db](const LedgerRow& row) { return billFromRow(db, row); }, "bill");
      },
      std::move(label));
}

}  // namespace quorvel
