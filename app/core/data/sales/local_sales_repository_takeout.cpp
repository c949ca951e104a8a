// Takeout tickets: paid when placed (one "takeout_paid" event is both submission and payment),
// then moved along the counter (placed, ready, collected) without events.
#include "core/data/sales/local_sales_repository.h"

#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_time.h"
#include "core/sales_domain/fulfilment_moves.h"

namespace quorvel {

namespace {

constexpr std::string_view kUncollectedTakeoutSql = "fulfilment IN ('placed', 'ready') AND status <> 'cancelled'";

// The ticket's place on the counter, or none for a voided ticket or a dine-in order.
std::optional<Fulfilment> currentPlace(const LedgerRow& row) {
  if (row.text("status") == "cancelled") return std::nullopt;
  const auto stored = row.optionalText("fulfilment");
  if (!stored) return std::nullopt;
  const auto place = enumByName<Fulfilment>(*stored);
  if (!place) throw FormatException("unknown fulfilment");
  return place;
}

}  // namespace

QCoro::Task<OrderModel> LocalSalesRepository::writeTakeoutOrder(OrderModel order) {
  // The "takeout_paid" event records the payment: an unpaid order or one with no place on the
  // counter would store a sale that never happened, or a paid order no bill accounts for.
  if (order.status != OrderStatus::paid || !order.fulfilment) {
    throw ArgumentError("order: a takeout ticket is written paid and placed on the counter");
  }
  const LedgerFuture dayLedger = dayLedger_;
  const LedgerFuture ledger = ledger_;
  const ClockFunction clock = clock_;
  auto dayDb = co_await dayLedger.get();
  auto db = co_await ledger.get();
  const Instant at = clock();
  co_return db->transaction([&]() -> OrderModel {
    if (auto stored = orderById(*db, order.id)) return std::move(*stored);  // a second tap charges nothing
    const std::string openDay = openDayForSale(*dayDb);
    requireFiledUnder("Takeout ticket " + order.id, order.shiftId, openDay);
    recordDay(*db, openDay, at);
    OrderModel filed = order.copyWith({.shiftId = openDay});
    insertOrder(*db, filed, fiscal_event_kind::kTakeoutPaid);
    return filed;
  });
}

QCoro::Task<void> LocalSalesRepository::setTakeoutFulfilment(OrderModel order, Fulfilment target) {
  auto moved = setTakeoutFulfilmentById(order.id, target);
  co_await std::move(moved);
}

QCoro::Task<void> LocalSalesRepository::setTakeoutFulfilmentById(std::string orderId, Fulfilment target) {
  const std::string at = ledgerTimestamp(now());
  const LedgerFuture ledger = ledger_;
  auto db = co_await ledger.get();
  db->transaction([&] {
    const auto live = liveOrder(*db, orderId);  // a move does not need a readable body
    if (!live) {
      refuseMissingSealedOrder(*db, orderId);
      throw FriendlyMessageException("This ticket no longer exists.");
    }
    const auto current = currentPlace(live->row);
    if (!current) throw FriendlyMessageException("This ticket was voided. It can't be moved.");
    if (*current == target) return;
    if (!isLegalFulfilmentMove(*current, target)) {
      throw FriendlyMessageException("This ticket is already " + enumName(*current) + ". Try again.");
    }
    // Back to placed keeps the earlier ready time; a second move to ready replaces it.
    db->statement(
          "UPDATE orders SET fulfilment = ?, ready_at = CASE WHEN ? THEN ? ELSE ready_at END, "
          "collected_at = CASE WHEN ? THEN ? ELSE collected_at END WHERE id = ?")
        .bindAll(enumName(target), target == Fulfilment::ready, at, target == Fulfilment::collected, at, orderId)
        .run();
  });
}

QCoro::Task<std::vector<OrderModel>> LocalSalesRepository::uncollectedTakeout() {
  const LedgerFuture ledger = ledger_;
  auto db = co_await ledger.get();
  co_return orders(*db, kUncollectedTakeoutSql, {});
}

Stream<LiveOrderList> LocalSalesRepository::watchUncollectedTakeout(std::string label) {
  return watch<LiveOrderList>(
      {"orders"},
      [memo = newOrderReadMemo()](LedgerDatabase& db) {
        return LiveOrderList(orders(db, kUncollectedTakeoutSql, {}, memo.get()));
      },
      std::move(label));
}

}  // namespace quorvel
