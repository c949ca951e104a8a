/*
 * Derives what the order screens show from streams of the sales repository, and runs the question
 * asked before a draft changes table. Stream providers open a query for a day, a visit or the
 * print queue, and derived providers reshape the results through deriveKnown. For a visit these
 * form a chain: the raw stream feeds the sorted list, which feeds the billable list. The two
 * derive functions are plain computations over the lists handed to them. The table choice runs in
 * coroutines that own the notifier through a shared_ptr, because the question may stay open long
 * after the call that raised it.
 */
#include "features/orders/providers/order_providers.h"

#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "core/format/money.h"
#include "features/orders/providers/order_flow_neighbours.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/orders/services/session_bill_service.h"
#include "features/tables/models/open_sessions.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_session_provider.h"

#include <algorithm>

namespace quorvel {
namespace {

using OrderList = std::vector<OrderModel>;

// An order without a submission time falls back to its creation time, so one created at 12:05 and
// not stamped ranks as newer than one submitted at 12:00.
Instant historyTimeOf(const OrderModel& order) { return order.submittedAt.value_or(order.createdAt); }

// The parameters are taken by value because the coroutine can be suspended while the question is
// open, when references to the caller's arguments could dangle. A false answer means that
// selectTable was not called.
QCoro::Task<bool> moveDraftTo(std::shared_ptr<OrderFlowNotifier> orders, std::string tableId, AskDraftMove ask) {
  if (orders->hasDraftForDifferentTable(tableId)) {
    const bool confirmed = co_await ask(draftMoveQuestion());
    // The notifier may have been disposed while the question was open, so mounted() is checked
    // after the wait. A late yes then changes nothing.
    if (!confirmed || !orders->mounted()) co_return false;
  }
  orders->selectTable(tableId);
  co_return true;
}

// The selection is not undone when the asking screen has gone in the meantime: the draft stays on
// the new table and just the navigation is dropped. An empty stillShown or go also means no
// navigation.
QCoro::Task<void> openOrderOn(std::shared_ptr<OrderFlowNotifier> orders, std::string tableId, AskDraftMove ask,
                              std::function<bool()> stillShown, std::function<void(QString)> go) {
  const bool selected = co_await moveDraftTo(std::move(orders), std::move(tableId), std::move(ask));
  if (selected && stillShown && stillShown() && go) go(QStringLiteral("/order"));
}

}  // namespace

// A paid bill counts as one transaction however many orders it covers, and so does a paid takeout
// order. Revenue of 90 from two bills and one takeout order gives 90 / 3 = 30.
double ShiftFigures::averageTransaction() const {
  const std::size_t count = paidBills.size() + paidTakeout.size();
  // Without this check a day with no payments would divide 0 by 0.0 and hand NaN to the rounding.
  if (count == 0) return 0;
  return Money::round(revenue / double(count));
}

const NotifierProvider<OrderFlowNotifier> orderControllerProvider{"orderControllerProvider"};

const Provider<OrderModel> currentOrderProvider{
    "currentOrderProvider", [](Ref& ref) { return ref.watch(orderControllerProvider).currentDraft; },
    ProviderOptions{.autoDispose = true}};

const Provider<ConfirmedOrders> confirmedOrdersProvider{
    "confirmedOrdersProvider", [](Ref& ref) { return ref.watch(orderControllerProvider).confirmedOrders; },
    ProviderOptions{.autoDispose = true}};

const ProviderFamily<StreamProvider<OrderList>, std::string> historyOrdersProvider{
    "historyOrdersProvider", [](Ref ref, const std::string& dayId) {
      return salesStream(ref.watch(salesRepositoryProvider), [&](const SalesRepositoryRef& repository) {
        // Without a business id no query is opened, and an empty stream stands in for it.
        if (repository->businessId().empty()) return Stream<OrderList>::empty();
        return repository->watchOrders(dayId, "order history").map([](const OrderList& orders) {
          OrderList kept;
          for (const auto& order : orders)
            if (order.status != OrderStatus::draft) kept.push_back(order);
          // The arguments are compared in reverse to put the newest first. The sort is stable, so
          // orders with equal times keep the order in which the repository gave them.
          std::stable_sort(kept.begin(), kept.end(), [](const OrderModel& a, const OrderModel& b) {
            return historyTimeOf(b) < historyTimeOf(a);
          });
          return kept;
        });
      });
    }};

// Both halves of the key are strings, so swapping order id and day id would compile and simply
// find nothing. The search runs on the list already stripped of drafts, so a draft's id gives
// nullopt too.
const ProviderFamily<Provider<AsyncValue<std::optional<OrderModel>>>, std::pair<std::string, std::string>>
    historyOrderProvider{"historyOrderProvider",
                         [](Ref& ref, const std::pair<std::string, std::string>& key) {
                           return deriveKnown(ref.watch(historyOrdersProvider(key.second)),
                                              [&](const OrderList& orders) -> std::optional<OrderModel> {
                                                for (const auto& order : orders)
                                                  if (order.id == key.first) return order;
                                                return std::nullopt;
                                              });
                         },
                         ProviderOptions{.autoDispose = true}};

// Bills are passed on as the repository gives them, with no look at their settlement status. Code
// that needs paid bills has to pick them out, as deriveShiftFigures does.
const ProviderFamily<StreamProvider<std::vector<SessionBillModel>>, std::string> historyBillsProvider{
    "historyBillsProvider", [](Ref ref, const std::string& dayId) {
      return salesStream(ref.watch(salesRepositoryProvider), [&](const SalesRepositoryRef& repository) {
        if (repository->businessId().empty()) return Stream<std::vector<SessionBillModel>>::empty();
        return repository->watchBills(dayId, "session bills");
      });
    }};

const ProviderFamily<StreamProvider<OrderList>, std::string> sessionOrdersProvider{
    "sessionOrdersProvider", [](Ref ref, const std::string& visitId) {
      return salesStream(ref.watch(salesRepositoryProvider), [&](const SalesRepositoryRef& repository) {
        // Unlike the day lists, this one answers a missing id with a list that has no orders, so a
        // table without a visit gets a definite answer.
        if (repository->businessId().empty() || visitId.empty()) return Stream<OrderList>::value({});
        return repository->watchOrdersForSession(visitId, "table session");
      });
    }};

const ProviderFamily<Provider<AsyncValue<OrderList>>, std::string> ordersBySessionProvider{
    "ordersBySessionProvider",
    [](Ref& ref, const std::string& visitId) {
      return deriveKnown(ref.watch(sessionOrdersProvider(visitId)), [](const OrderList& orders) {
        // The source list is shared and const, so the sort works on a copy. It runs oldest first,
        // the opposite of the history list.
        OrderList sorted = orders;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const OrderModel& a, const OrderModel& b) { return a.createdAt < b.createdAt; });
        return sorted;
      });
    },
    ProviderOptions{.autoDispose = true}};

const ProviderFamily<Provider<AsyncValue<OrderList>>, std::string> billableOrdersBySessionProvider{
    "billableOrdersBySessionProvider",
    [](Ref& ref, const std::string& visitId) {
      // The filter keeps the sequence of its input, so these orders are still oldest first.
      return deriveKnown(ref.watch(ordersBySessionProvider(visitId)),
                         [](const OrderList& orders) { return SessionBillService::billableOrders(orders); });
    },
    ProviderOptions{.autoDispose = true}};

const Provider<AsyncValue<std::vector<SettleableTable>>> settleableTablesProvider{
    "settleableTablesProvider",
    [](Ref& ref) {
      // The pair holds tables first and visits second, while deriveSettleableTables takes visits
      // first. That is why the members are passed in reverse below.
      return deriveKnown(bothKnown(ref.watch(floorTablesProvider), ref.watch(tableSessionProvider)),
                         [](const std::pair<std::vector<TableModel>, std::vector<TableSessionModel>>& both) {
                           return deriveSettleableTables(both.second, both.first);
                         });
    },
    ProviderOptions{.autoDispose = true}};

const StreamProvider<OrderList> printQueueProvider{
    "printQueueProvider", [](Ref ref) {
      // The day is watched, so opening or closing one rebuilds the stream. With no open day the
      // empty optional is still handed to the query.
      const std::optional<std::string> dayId = ref.watch(openDayIdProvider);
      return salesStream(ref.watch(salesRepositoryProvider), [&](const SalesRepositoryRef& repository) {
        if (repository->businessId().empty()) return Stream<OrderList>::empty();
        return repository->watchPrintQueue(dayId);
      });
    }};

// Bills are not compared with dayId, so the caller must pass that day's bills; orders of other
// days are dropped here. Revenue adds paid bills and paid takeout orders. A paid bill of 40, an
// unpaid one of 25 and a paid takeout order of 12.50 give 52.50.
ShiftFigures deriveShiftFigures(const std::vector<SessionBillModel>& bills, const std::vector<OrderModel>& orders,
                                const std::string& dayId) {
  ShiftFigures figures;
  // Counted first, so each list is allocated once: a day's records are large, and regrowing
  // their lists moved every one of them again.
  std::size_t live = 0, paidBills = 0, paidTakeout = 0;
  // The counting pass and the filling pass share these two tests, which keeps the reserved sizes
  // exact.
  const auto isLive = [&](const OrderModel& order) {
    return order.shiftId == dayId && order.status != OrderStatus::draft && order.status != OrderStatus::cancelled;
  };
  // A dine-in order fails this test even when paid, because its money arrives through the visit's
  // bill and would otherwise be counted twice.
  const auto isPaidTakeout = [](const OrderModel& order) {
    return order.takeoutType && order.status == OrderStatus::paid;
  };
  for (const auto& order : orders) {
    if (!isLive(order)) continue;
    ++live;
    if (isPaidTakeout(order)) ++paidTakeout;
  }
  for (const auto& bill : bills)
    if (bill.settlementStatus == SessionBillSettlementStatus::paid) ++paidBills;
  figures.orders.reserve(live);
  figures.paidBills.reserve(paidBills);
  figures.paidTakeout.reserve(paidTakeout);
  for (const auto& order : orders) {
    if (!isLive(order)) continue;
    figures.orders.push_back(order);
    if (isPaidTakeout(order)) figures.paidTakeout.push_back(order);
  }
  for (const auto& bill : bills)
    if (bill.settlementStatus == SessionBillSettlementStatus::paid) figures.paidBills.push_back(bill);
  std::vector<double> amounts;
  amounts.reserve(paidBills + paidTakeout);
  for (const auto& bill : figures.paidBills) amounts.push_back(bill.total);
  // Takeout orders have no session bill, so their total is worked out here with the tax rate
  // stored on the order. A later change of the current rate leaves these figures alone.
  for (const auto& order : figures.paidTakeout) amounts.push_back(order.chargesWithTaxRate(order.taxRate).total());
  figures.revenue = sumMoney(amounts);
  return figures;
}

// The loop goes over the tables, so a visit whose table is not in the list is left out. Tables A,
// B and C with totals 20, 35 and 20 come out as B, A, C.
std::vector<SettleableTable> deriveSettleableTables(const std::vector<TableSessionModel>& visits,
                                                    const std::vector<TableModel>& tables) {
  const auto open = openSessionsByTable(visits);
  std::vector<SettleableTable> result;
  for (const auto& table : tables) {
    const auto visit = open.find(table.id);
    // A visit that has been opened but holds no orders yet has nothing to pay.
    if (visit == open.end() || visit->second.orderIds.empty()) continue;
    result.push_back(SettleableTable{table, int(visit->second.orderIds.size()), visit->second.total});
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const SettleableTable& a, const SettleableTable& b) { return a.total > b.total; });
  return result;
}

void retryOrderList(ProviderContainer& container) { container.read(orderControllerProvider.notifier())->resubscribe(); }

DraftMoveQuestion draftMoveQuestion() {
  // The fields are filled by position, and the first five are all strings. Reordering them in the
  // struct would move texts to the wrong place without a compile error.
  return DraftMoveQuestion{QStringLiteral("Move Draft Order?"),
                           QStringLiteral("This draft is on another table. Move it to the selected table?"),
                           QStringLiteral("Move Draft"), QStringLiteral("Cancel"), QStringLiteral("swap_horiz"), false};
}

// This is not a coroutine itself: the container is read before the task is made, so the task holds
// the notifier and no reference to the container.
QCoro::Task<bool> selectOrderTable(ProviderContainer& container, std::string tableId, AskDraftMove ask) {
  return moveDraftTo(container.read(orderControllerProvider.notifier()), std::move(tableId), std::move(ask));
}

QCoro::Task<void> openOrderFor(ProviderContainer& container, std::string tableId, AskDraftMove ask,
                               std::function<bool()> stillShown, std::function<void(QString)> go) {
  return openOrderOn(container.read(orderControllerProvider.notifier()), std::move(tableId), std::move(ask),
                     std::move(stillShown), std::move(go));
}

}  // namespace quorvel
