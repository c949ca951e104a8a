/*
 * Checks the lists and figures derived from orders: first the plain functions over hand-made
 * visits, bills and month counts, then the providers over the fixture. Provider tests either fill
 * container_ with just the overrides they need or call start() for the whole order flow. In the
 * latter, orders go through selectTable, addMenuItem and confirmCurrentOrder, and the derived
 * lists are read after settle(). The last test covers the question asked before a draft changes
 * table.
 */
#include "features/orders/models/item_sales_ranking.h"
#include "features/orders/providers/item_sales_provider.h"
#include "features/shifts/providers/business_today_provider.h"

#include "order_flow_test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::dineInOrder;
using testing::outcomeOf;

// The total is given outright and the order ids are made up, so count and total can be varied
// separately. openedMicros matters only for which visit is newer.
TableSessionModel visitWith(const std::string& id, const std::string& tableId, std::int64_t openedMicros, int orders,
                            double total, bool closed = false) {
  TableSessionModel visit;
  visit.id = id;
  visit.tableId = tableId;
  visit.openedAt = Instant::fromMicrosSinceEpoch(openedMicros);
  visit.status = closed ? TableSessionStatus::closed : TableSessionStatus::open;
  for (int i = 0; i < orders; ++i) visit.orderIds.push_back(id + "_order_" + std::to_string(i));
  visit.total = total;
  return visit;
}

TEST(SettleableTablesTest, OpenVisitsWithOrdersLargestFirst) {
  const std::vector<TableModel> tables{testing::planTable("a", "A"), testing::planTable("b", "B"),
                                       testing::planTable("c", "C"), testing::planTable("d", "D"),
                                       testing::planTable("e", "E")};
  const std::vector<TableSessionModel> visits{
      visitWith("v_a", "a", 1, 2, 10.0),
      visitWith("v_b_old", "b", 1, 3, 99.0),  // the newer visit counts
      visitWith("v_b_new", "b", 2, 1, 5.0),
      visitWith("v_c", "c", 1, 0, 0.0),         // no orders: not settleable
      visitWith("v_d", "d", 1, 2, 10.0),        // equal total keeps the tables' order
      visitWith("v_e", "e", 1, 4, 50.0, true),  // closed
  };
  const auto settleable = deriveSettleableTables(visits, tables);
  std::vector<std::string> got;
  // Each entry becomes id:count:total. int() drops the pence, which loses nothing with the whole
  // totals used here.
  for (const auto& entry : settleable)
    got.push_back(entry.table.id + ":" + std::to_string(entry.orderCount) + ":" + std::to_string(int(entry.total)));
  // Table b comes last because its newer visit has 5.00; counted by the older one, with 99.00, it
  // would come first.
  EXPECT_EQ(got, (std::vector<std::string>{"a:2:10", "d:2:10", "b:1:5"}));
}

// The dine-in order is counted among the orders, but its money comes in through the paid bill, so
// it isn't added twice. Revenue is 4.80 from the bill plus 7.20 from the takeout, 12.00 in all,
// and two payments make the average 6.00. The voided order, the other day's order and the unpaid
// 100 stay out.
TEST(ShiftFiguresTest, PaidBillsAndTakeoutMakeTheRevenue) {
  OrderModel dineIn = dineInOrder("o1", "T1", {{"Soup", 1, 4.0}});
  dineIn.shiftId = "2025-03-08";
  dineIn.status = OrderStatus::paid;
  OrderModel takeout = testing::takeoutTicket("o2", {{"Chips", 2, 3.0}});
  takeout.shiftId = "2025-03-08";
  takeout.taxRate = 0.2;  // its own rate: 6.00 + 1.20
  OrderModel voided = testing::takeoutTicket("o3", {{"Chips", 1, 3.0}});
  voided.shiftId = "2025-03-08";
  voided.status = OrderStatus::cancelled;
  OrderModel otherDay = testing::takeoutTicket("o4", {{"Chips", 1, 3.0}});
  otherDay.shiftId = "2025-03-07";
  SessionBillModel paid;
  paid.total = 4.8;
  paid.settlementStatus = SessionBillSettlementStatus::paid;
  SessionBillModel unpaid;
  unpaid.total = 100;

  const ShiftFigures figures = deriveShiftFigures({paid, unpaid}, {dineIn, takeout, voided, otherDay}, "2025-03-08");
  EXPECT_EQ(figures.orders.size(), 2u);
  EXPECT_EQ(figures.paidBills.size(), 1u);
  ASSERT_EQ(figures.paidTakeout.size(), 1u);
  EXPECT_DOUBLE_EQ(figures.revenue, 12.0);
  EXPECT_DOUBLE_EQ(figures.averageTransaction(), 6.0);
  // With nothing but a voided order there are no payments to divide by, and the average has to be
  // 0 and not the result of 0/0.
  EXPECT_DOUBLE_EQ(deriveShiftFigures({}, {voided}, "2025-03-08").averageTransaction(), 0.0);
  EXPECT_DOUBLE_EQ(deriveShiftFigures({}, {voided}, "2025-03-08").revenue, 0.0);
}

TEST(PopularItemsTest, Ranking) {
  struct Case {
    const char* name;
    std::vector<MonthCounts> months;
    std::vector<std::string> ranked;
  };
  // In the first case a has 3 + 1 = 4 against 2 for b. Ids with equal totals compare as text, so
  // "x10" comes before "x2". In the third case a has 2 - 2 = 0 and drops out, which shows that the
  // test for zero applies to the sum and not to a single month.
  const std::vector<Case> cases{
      {"summed over months", {{{"a", 3}}, {{"b", 2}, {"a", 1}}}, {"a", "b"}},
      {"equal totals by id", {{{"x2", 5}, {"x10", 5}}}, {"x10", "x2"}},
      {"zero totals left out", {{{"a", 2}}, {{"a", -2}, {"b", 1}}}, {"b"}},
      {"nothing sold", {{}, {}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rankPopularItems(c.months), c.ranked);
  }
  EXPECT_EQ(itemSalesMonthKey(QDate(2024, 1, 15)), "2024-01");
  // The answer is the first day of the earlier month. That way 31 March leads to 1 February and
  // not to a 31 February that doesn't exist, and January steps back into the previous year.
  EXPECT_EQ(previousMonthOf(QDate(2024, 1, 15)), QDate(2023, 12, 1));
  EXPECT_EQ(previousMonthOf(QDate(2024, 3, 31)), QDate(2024, 2, 1));
}

class OrderProvidersTest : public testing::OrderFlowFixture {};

TEST_F(OrderProvidersTest, PopularItemsReadTheOpenDaysMonths) {
  std::vector<std::string> asked;
  // This container replaces the one start() would make, and TearDown disposes it in the same way.
  // The months come from the open day, 2024-01-15, not from the clock: January gives a 3, December
  // gives b 2 and a 1, so a leads with 4.
  container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      openDayIdProvider.overrideWithValue(std::optional<std::string>("2024-01-15")),
      monthCountsProvider.overrideWith([&asked](Ref, const std::string& month) {
        asked.push_back(month);
        if (month == "2024-01") return Stream<MonthCounts>::value({{"a", 3}});
        return Stream<MonthCounts>::value({{"b", 2}, {"a", 1}});
      }),
  });
  watch(popularItemIdsProvider);
  settle();
  EXPECT_EQ(container_->read(popularItemIdsProvider), (std::vector<std::string>{"a", "b"}));
  // Sorted because it doesn't matter which month is asked for first. The comparison still fails if
  // a month is asked for twice.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"2023-12", "2024-01"}));
}

TEST_F(OrderProvidersTest, PopularItemsEmptyWhileTheRepositoryLoads) {
  // With no open day and a repository still loading, the provider has to answer with an empty list
  // that a screen can show, not with an error.
  container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      salesRepositoryProvider.overrideWithValue(AsyncValue<SalesRepositoryRef>::loading()),
      openDayIdProvider.overrideWithValue(std::optional<std::string>()),
  });
  watch(popularItemIdsProvider);
  settle();
  EXPECT_TRUE(container_->read(popularItemIdsProvider).empty());
}

TEST_F(OrderProvidersTest, DishCountsFollowSales) {
  start();
  watch(popularItemIdsProvider);
  auto orders = flow();
  orders->selectTable("t1");
  orders->addMenuItem(testing::dish("d1", "Cola", 2.0), "Drinks");
  orders->addMenuItem(testing::dish("d2", "Chips", 3.0), "Sides");
  // items[1] is Chips, the second dish added. Raising it to 2 against one Cola puts d2 first, an
  // order that neither the sequence of adding nor a tie broken by id would give.
  orders->increaseQuantity(container_->read(currentOrderProvider).items[1].id);
  ASSERT_TRUE(outcomeOf(orders->confirmCurrentOrder({})).ok());
  settle();
  EXPECT_EQ(container_->read(popularItemIdsProvider), (std::vector<std::string>{"d2", "d1"}));
}

TEST_F(OrderProvidersTest, VisitAndHistoryLists) {
  start();
  watch(sessionOrdersProvider(""));
  // Read with no settle() in between, so an empty visit id has to answer without passing through a
  // loading state.
  EXPECT_TRUE(container_->read(sessionOrdersProvider("")).hasValue());  // at once, empty
  EXPECT_TRUE(container_->read(sessionOrdersProvider("")).value().empty());

  auto orders = flow();
  std::vector<std::string> sent;
  // Two orders go to t1 and one to t2, so t1 has to show up once, with both orders on a single
  // visit.
  for (const char* table : {"t1", "t1", "t2"}) {
    orders->selectTable(table);
    orders->addMenuItem(testing::dish("d1", "Cola", 2.0), "Drinks");
    // The id is taken before confirming, while this draft is still the current order.
    sent.push_back(container_->read(currentOrderProvider).id);
    ASSERT_TRUE(outcomeOf(orders->confirmCurrentOrder({})).ok());
    // Besides letting the order reach the file, this moves the clock on by a second, so the three
    // orders don't share one moment and the checks on their order mean something.
    settle();
  }
  watch(historyOrdersProvider("2025-03-08"));
  watch(settleableTablesProvider);
  settle();
  std::vector<std::string> history;
  const auto day = container_->read(historyOrdersProvider("2025-03-08"));
  for (const auto& order : day.value()) history.push_back(order.id);
  EXPECT_EQ(history, (std::vector<std::string>{sent[2], sent[1], sent[0]}));  // newest first
  const auto one = container_->read(historyOrderProvider({sent[1], "2025-03-08"}));
  ASSERT_TRUE(one.hasValue() && one.value());
  EXPECT_EQ(one.value()->id, sent[1]);
  // An id that isn't in the day gives a loaded value with no order in it, so a caller can tell
  // "not found" from "still loading".
  EXPECT_FALSE(container_->read(historyOrderProvider({"order_gone", "2025-03-08"})).value().has_value());

  const auto settleable = container_->read(settleableTablesProvider);
  ASSERT_TRUE(settleable.hasValue());
  ASSERT_EQ(settleable.value().size(), 2u);
  // t1 has two Colas at 2.00 against one on t2, so it comes first as the larger total.
  EXPECT_EQ(settleable.value()[0].table.id, "t1");
  EXPECT_EQ(settleable.value()[0].orderCount, 2);

  watch(activeSessionForTableProvider("t1"));
  const auto active = container_->read(activeSessionForTableProvider("t1"));
  ASSERT_TRUE(active.hasValue() && active.value());
  // The visit's id is made by the flow, so it's looked up through the table and then used as the
  // key for the two visit providers.
  const std::string visit = active.value()->id;
  watch(ordersBySessionProvider(visit));
  watch(billableOrdersBySessionProvider(visit));
  settle();
  std::vector<std::string> visitOrders;
  const auto ofVisit = container_->read(ordersBySessionProvider(visit));
  for (const auto& order : ofVisit.value()) visitOrders.push_back(order.id);
  EXPECT_EQ(visitOrders, (std::vector<std::string>{sent[0], sent[1]}));  // oldest first
  EXPECT_EQ(container_->read(billableOrdersBySessionProvider(visit)).value().size(), 2u);
}

TEST_F(OrderProvidersTest, MovingADraftAsksFirst) {
  start();
  auto orders = flow();
  orders->selectTable("t1");
  orders->addMenuItem(testing::dish("d1", "Cola", 2.0), "Drinks");
  std::vector<DraftMoveQuestion> asked;
  bool answer = false;
  std::vector<QString> went;
  // answer is captured by reference and read at the moment of asking, so setting it to true
  // further down changes what the same callback replies.
  auto ask = [&](DraftMoveQuestion question) -> QCoro::Task<bool> {
    asked.push_back(question);
    co_return answer;
  };
  auto go = [&](QString route) { went.push_back(route); };

  // The fourth argument tells whether the asking screen is still there, and go records a route
  // instead of opening it. With answer false, the draft has to stay put and no route may be
  // recorded.
  QCoro::waitFor(openOrderFor(*container_, "t2", ask, [] { return true; }, go));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], draftMoveQuestion());
  EXPECT_EQ(asked[0].title, "Move Draft Order?");
  EXPECT_EQ(asked[0].message, "This draft is on another table. Move it to the selected table?");
  EXPECT_EQ(asked[0].confirmLabel, "Move Draft");
  EXPECT_FALSE(asked[0].risky);
  EXPECT_EQ(container_->read(currentOrderProvider).tableId, "t1");  // declined: stays
  EXPECT_TRUE(went.empty());

  answer = true;
  EXPECT_TRUE(QCoro::waitFor(selectOrderTable(*container_, "t2", ask)));
  EXPECT_EQ(container_->read(currentOrderProvider).tableId, "t2");
  // Same table: no question, and the ordering screen opens.
  QCoro::waitFor(openOrderFor(*container_, "t2", ask, [] { return true; }, go));
  // One question came from the declined move and one from the accepted move. The third call finds
  // the draft already on t2, so it adds none.
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(went, std::vector<QString>{"/order"});
  // A screen that went away while asking is not navigated from.
  QCoro::waitFor(openOrderFor(*container_, "t1", ask, [] { return false; }, go));
  // answer is still true here, so it's the missing screen that stops the navigation; went keeps
  // the single route from the call before.
  EXPECT_EQ(went.size(), 1u);
}

}  // namespace
}  // namespace quorvel
