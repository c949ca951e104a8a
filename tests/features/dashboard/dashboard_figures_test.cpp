/*
 * Checks that dashboardFigures turns one DashboardInputs into the texts the dashboard shows:
 * money, counts, the newest orders and the open visits. The inputs point at the caller's lists, so
 * those lists must outlive the call. A DashboardRowMemo can be passed along to carry texts over
 * from one call to the next; the memo tests compare its results with those of a run without it.
 * newestOrders and the layout breakpoints are checked on their own.
 */
#include "features/dashboard/models/dashboard_figures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace quorvel {
namespace {

// Minutes from a fixed instant, so results do not depend on the clock. The 64-bit cast matters: 36
// minutes are already 2,160,000,000 microseconds, more than a 32-bit int holds.
Instant at(int minute) { return Instant::fromMicrosSinceEpoch(1'765'000'000'000'000 + std::int64_t(minute) * 60'000'000); }

// A submitted order is created 100 minutes before its submit time, so sorting by creation time
// alone would put an unsubmitted order ahead of it. With submitted false there is no submit time
// and the minute becomes the creation time.
OrderModel order(const char* id, int minute, const char* tableId, const char* tableName, OrderStatus status,
                 std::vector<std::pair<int, const char*>> lines = {}, bool submitted = true) {
  OrderModel o;
  o.id = id;
  o.createdAt = at(minute - 100);
  if (submitted) o.submittedAt = at(minute);
  else o.createdAt = at(minute);
  o.tableId = tableId;
  o.tableName = tableName;
  o.status = status;
  for (auto [quantity, name] : lines) {
    OrderItemModel item;
    item.quantity = quantity;
    item.name = name;
    o.items.push_back(item);
  }
  return o;
}

TableModel table(const char* id, const char* name) {
  TableModel t;
  t.id = id;
  t.name = name;
  return t;
}

// The order ids are made up and match no order in the test; just their number shows in the row
// text.
TableSessionModel visit(const char* id, const char* tableId, int orders, double total,
                        TableSessionStatus status = TableSessionStatus::open) {
  TableSessionModel v;
  v.id = id;
  v.tableId = tableId;
  v.status = status;
  for (int i = 0; i < orders; ++i) v.orderIds.push_back("o" + std::to_string(i));
  v.total = total;
  return v;
}

TEST(DashboardFigures, FiguresRowsAndNames) {
  const std::vector<TableModel> tables = {table("t1", "Window"), table("t2", "Patio")};
  const std::vector<OrderModel> orders = {
      order("a", 1, "t1", "Old name", OrderStatus::submitted, {{2, "Margherita"}, {1, "Cola"}}),
      order("b", 6, "gone", "Bar 3", OrderStatus::paid),
      order("c", 3, "takeout", "Takeout", OrderStatus::submitted, {{1, "Chips"}}),
      order("d", 4, "gone", "   ", OrderStatus::draft),
      order("e", 5, "t2", "", OrderStatus::cancelled, {}, /*submitted=*/false),
      order("f", 2, "t2", "", OrderStatus::submitted),
  };
  const std::vector<TableSessionModel> visits = {
      visit("v1", "t1", 1, 12.5), visit("v2", "t9", 2, 42.5), visit("v3", "t2", 3, 1, TableSessionStatus::closed),
      visit("v4", "t2", 0, 0), visit("v5", "t1", 1, 1), visit("v6", "t1", 1, 1)};
  // Live orders and open tables are shown as given, not counted from the lists: six orders go with
  // 1234, and five open visits with 3. The kitchen queue is counted: a, c and f are submitted, so
  // 3.
  DashboardInputs inputs;
  inputs.revenuePence = 123456;
  inputs.liveOrders = 1234;
  inputs.openTables = 3;
  inputs.currencySymbol = QStringLiteral("£");
  inputs.tables = &tables;
  inputs.visits = &visits;
  inputs.confirmedOrders = &orders;
  const DashboardFigures figures = dashboardFigures(inputs);
  EXPECT_EQ(figures.sales, QStringLiteral("£1,234.56"));
  EXPECT_EQ(figures.orders, QStringLiteral("1,234"));
  EXPECT_EQ(figures.openTables, QStringLiteral("3"));
  EXPECT_EQ(figures.kitchenQueue, QStringLiteral("3"));

  // Six orders: the five newest, by submit time or else creation time.
  ASSERT_EQ(figures.recentOrders.size(), 5u);
  // By time the orders run b 6, e 5, d 4, c 3, f 2, a 1, so a drops out. The name comes from the
  // plan when the table id is found there, else from the order, and a blank stored name gives
  // "Unknown Table".
  QStringList ids, names;
  for (const auto& row : figures.recentOrders) {
    ids << row.id;
    names << row.name;
  }
  EXPECT_EQ(ids, (QStringList{"b", "e", "d", "c", "f"}));
  EXPECT_EQ(names, (QStringList{"Bar 3", "Patio", "Unknown Table", "Takeout", "Patio"}));
  EXPECT_EQ(figures.recentOrders[0].lines, QStringLiteral("No items"));
  EXPECT_EQ(figures.recentOrders[0].statusWord, QStringLiteral("Paid"));
  EXPECT_EQ(figures.recentOrders[0].statusColour.rgba(), 0xFF15803Du);
  EXPECT_EQ(figures.recentOrders[1].statusWord, QStringLiteral("Cancelled"));
  EXPECT_EQ(figures.recentOrders[2].statusWord, QStringLiteral("Draft"));
  EXPECT_EQ(figures.recentOrders[3].lines, QStringLiteral("1x Chips"));

  // Open visits only, four at most, in order; the table's current name.
  ASSERT_EQ(figures.activeTables.size(), 4u);
  // The rows are v1, v2, v4 and v5: v3 is closed and v6 is the fifth open visit. v2 points at t9,
  // which is not on the plan.
  EXPECT_EQ(figures.activeTables[0].name, QStringLiteral("Window"));
  EXPECT_EQ(figures.activeTables[0].line, QStringLiteral("1 order \u2022 £12.50"));
  EXPECT_EQ(figures.activeTables[1].name, QStringLiteral("Unknown Table"));
  EXPECT_EQ(figures.activeTables[1].line, QStringLiteral("2 orders \u2022 £42.50"));
  EXPECT_EQ(figures.activeTables[2].id, QStringLiteral("v4"));
  EXPECT_EQ(figures.activeTables[2].line, QStringLiteral("0 orders \u2022 £0.00"));
}

// Lines and names read exactly as stored, whatever their script and wherever the first non-ASCII
// letter falls, on a row built afresh and on one built beside kept rows.
TEST(DashboardFigures, RowTextsReadAsStored) {
  const std::vector<TableModel> tables = {table("t1", "Terrasse \u00e9t\u00e9"), table("t2", "Bar")};
  const std::vector<OrderModel> orders = {
      order("a", 1, "t1", "", OrderStatus::submitted, {{12, "Cr\u00e8me br\u00fbl\u00e9e"}, {1, "Cola"}}),
      order("b", 2, "t2", "", OrderStatus::submitted, {{1, "Cola"}, {1234567, "Pizza \U0001F355"}}),
      order("c", 3, "t2", "", OrderStatus::submitted, {{2, "Margherita"}, {1, "Cola"}, {3, ""}}),
      order("d", 4, "gone", "\u5305\u53a2", OrderStatus::paid, {{1, "\u997a\u5b50"}}),
  };
  DashboardInputs inputs;
  inputs.tables = &tables;
  inputs.confirmedOrders = &orders;
  const DashboardFigures afresh = dashboardFigures(inputs);
  ASSERT_EQ(afresh.recentOrders.size(), 4u);
  // Rows come newest first, so index 3 is order a. Quantities are written without separators, as
  // 1234567x shows, and an empty dish name leaves "3x " with its trailing space.
  EXPECT_EQ(afresh.recentOrders[3].lines, QString::fromUtf8("12x Cr\u00e8me br\u00fbl\u00e9e, 1x Cola"));
  EXPECT_EQ(afresh.recentOrders[3].name, QString::fromUtf8("Terrasse \u00e9t\u00e9"));
  EXPECT_EQ(afresh.recentOrders[2].lines, QString::fromUtf8("1x Cola, 1234567x Pizza \U0001F355"));
  EXPECT_EQ(afresh.recentOrders[1].lines, QStringLiteral("2x Margherita, 1x Cola, 3x "));
  EXPECT_EQ(afresh.recentOrders[0].lines, QString::fromUtf8("1x \u997a\u5b50"));
  EXPECT_EQ(afresh.recentOrders[0].name, QString::fromUtf8("\u5305\u53a2"));

  DashboardRowMemo memo;
  inputs.rowMemo = &memo;
  // The first call gives the memo a and b alone, so the second has to add c and d beside them.
  const std::vector<OrderModel> firstTwo(orders.begin(), orders.begin() + 2);
  inputs.confirmedOrders = &firstTwo;
  dashboardFigures(inputs);
  inputs.confirmedOrders = &orders;
  EXPECT_EQ(dashboardFigures(inputs), afresh);
}

// Rows kept from the last recompute must read as rows built afresh after any change of what
// they show, and be reused while nothing changed.
TEST(DashboardFigures, RowsKeptBetweenRecomputesMatchFreshRows) {
  const std::vector<TableModel> plan = {table("t1", "Window"), table("t2", "Patio"), table("t3", "")};
  const std::vector<OrderModel> before = {
      order("a", 1, "t1", "Window", OrderStatus::submitted, {{2, "Margherita"}, {1, "Cola"}}),
      order("b", 2, "t2", "Patio", OrderStatus::submitted, {{1, "Chips"}}),
      order("c", 3, "gone", "Bar 3", OrderStatus::paid),
      order("d", 4, "gone", " ", OrderStatus::submitted, {{3, "Tea"}}),
  };
  // Wraps a change so that each step edits its own copy of before and plan, and nothing carries
  // over into the next step.
  const auto changed = [&](std::function<void(std::vector<OrderModel>&, std::vector<TableModel>&)> change) {
    return [before, plan, change] {
      auto orders = before;
      auto tables = plan;
      change(orders, tables);
      return std::make_pair(orders, tables);
    };
  };
  // The steps alter the sources of a row's text one at a time. Erasing t2 makes order b fall back
  // on its stored name. The new order is the newest, so the earlier rows each move down one place
  // and cannot be matched by index.
  const struct {
    const char* step;
    std::function<std::pair<std::vector<OrderModel>, std::vector<TableModel>>()> after;
  } steps[] = {
      {"nothing changed", changed([](auto&, auto&) {})},
      {"a status", changed([](auto& orders, auto&) { orders[0].status = OrderStatus::paid; })},
      {"a quantity", changed([](auto& orders, auto&) { orders[0].items.edit()[1].quantity = 2; })},
      {"a dish name", changed([](auto& orders, auto&) { orders[1].items.edit()[0].name = "Fries"; })},
      {"a line more", changed([](auto& orders, auto&) { orders[2].items.push_back(orders[0].items[0]); })},
      {"a table renamed on the plan", changed([](auto&, auto& tables) { tables[0].name = "Bay window"; })},
      {"a table gone from the plan", changed([](auto&, auto& tables) { tables.erase(tables.begin() + 1); })},
      {"an unknown table found on the plan, with no name",
       changed([](auto& orders, auto&) { orders[3].tableId = "t3"; })},
      {"a stored name", changed([](auto& orders, auto&) { orders[2].tableName = "Bar 4"; })},
      {"a new order", changed([](auto& orders, auto&) {
         orders.push_back(order("e", 9, "t1", "Window", OrderStatus::submitted, {{1, "Soup"}}));
       })},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    DashboardRowMemo memo;
    DashboardInputs inputs;
    inputs.tables = &plan;
    inputs.confirmedOrders = &before;
    inputs.rowMemo = &memo;
    const DashboardFigures first = dashboardFigures(inputs);
    // These copies must live to the end of the step, since inputs points at them for both later
    // calls.
    const auto [orders, tables] = step.after();
    inputs.tables = &tables;
    inputs.confirmedOrders = &orders;
    const DashboardFigures kept = dashboardFigures(inputs);
    inputs.rowMemo = nullptr;
    EXPECT_EQ(kept, dashboardFigures(inputs));
    if (std::string(step.step) == "nothing changed") {
      ASSERT_EQ(kept.recentOrders.size(), first.recentOrders.size());
      // Compares buffer addresses, not text: a copied QString shares its characters, while a text
      // built again gets memory of its own. first is still alive here, so its buffers cannot have
      // been freed and handed out again.
      for (std::size_t i = 0; i < kept.recentOrders.size(); ++i)
        EXPECT_EQ(kept.recentOrders[i].lines.constData(), first.recentOrders[i].lines.constData()) << i;  // not built again
    }
  }
}

// The figure texts kept between recomputes follow each of the numbers they were written from.
TEST(DashboardFigures, KeptFigureTextsFollowTheirNumbers) {
  const std::vector<OrderModel> orders = {order("a", 1, "t1", "Bar", OrderStatus::submitted)};
  DashboardRowMemo memo;
  DashboardInputs inputs;
  inputs.currencySymbol = QStringLiteral("£");
  inputs.confirmedOrders = &orders;
  inputs.rowMemo = &memo;
  // The changes add up, since inputs is not reset between them. The symbol changes while revenue
  // stays at 100 pence, so sales must go from £1.00 to €1.00 though the amount is the same.
  // Revenue then returns to 0, whose earlier text had the other symbol.
  const std::function<void(DashboardInputs&)> changes[] = {
      [](DashboardInputs&) {},
      [](DashboardInputs& in) { in.revenuePence = 100; },
      [](DashboardInputs& in) { in.currencySymbol = QStringLiteral("€"); },
      [](DashboardInputs& in) { in.liveOrders = 1000; },
      [](DashboardInputs& in) { in.openTables = -1234; },
      [](DashboardInputs& in) { in.revenuePence = 0; },
  };
  for (const auto& change : changes) {
    change(inputs);
    const DashboardFigures kept = dashboardFigures(inputs);
    DashboardInputs afresh = inputs;
    afresh.rowMemo = nullptr;
    EXPECT_EQ(kept, dashboardFigures(afresh)) << kept.sales.toStdString() << " " << kept.openTables.toStdString();
  }
  EXPECT_EQ(memo.openTables, QStringLiteral("-1,234"));
  EXPECT_EQ(memo.orders, QStringLiteral("1,000"));
  EXPECT_EQ(memo.sales, QStringLiteral("€0.00"));
}

TEST(DashboardFigures, NothingYet) {
  // No list and no memo is set, which must give empty rows and zero figures.
  DashboardInputs inputs;
  inputs.currencySymbol = QStringLiteral("$");
  const DashboardFigures figures = dashboardFigures(inputs);
  EXPECT_EQ(figures.sales, QStringLiteral("$0.00"));
  EXPECT_EQ(figures.orders, QStringLiteral("0"));
  EXPECT_TRUE(figures.recentOrders.empty());
  EXPECT_TRUE(figures.activeTables.empty());
}

TEST(DashboardLayout, Breakpoints) {
  EXPECT_TRUE(dashboardCardsSideBySide(1100));
  EXPECT_FALSE(dashboardCardsSideBySide(1099));
  // Each bound belongs to the wider layout: 436 gives two columns and 435 one, 888 gives four and
  // 887 still two, with no step at three.
  const std::pair<double, int> columns[] = {{888, 4}, {887, 2}, {436, 2}, {435, 1}, {200, 1}, {2000, 4}};
  for (auto [width, expected] : columns) EXPECT_EQ(dashboardFigureColumns(width), expected) << width;
}

TEST(DashboardFigures, NewestOrdersMatchesAFullSort) {
  std::vector<OrderModel> orders;
  // 37 and 50 share no factor, so i * 37 % 50 gives each minute from 0 to 49 once, in mixed order:
  // 0, 37, 24, 11, 48 and so on.
  for (int i = 0; i < 50; ++i) orders.push_back(order(("o" + std::to_string(i)).c_str(), (i * 37) % 50, "", "", OrderStatus::submitted));
  const auto newest = newestOrders(orders, 5);
  ASSERT_EQ(newest.size(), 5u);
  // The results point into orders, so that vector must not change while they are read. Falling
  // times alone would also accept the wrong five orders, so the next check pins the first to
  // minute 49.
  for (std::size_t i = 1; i < newest.size(); ++i) EXPECT_FALSE(*newest[i - 1]->submittedAt < *newest[i]->submittedAt);
  EXPECT_EQ(*newest[0]->submittedAt, at(49));
  EXPECT_EQ(newestOrders(orders, 100).size(), 50u);
}

TEST(DashboardFigures, NewestOrdersOfEqualTimeKeepTheListsOrder) {
  // c and e share minute 7; a, b and d share minute 5. A count of 3 cuts through the second group
  // and must keep a, the first in the list. A count of 0 gives nothing, and 9 gives all six.
  const int minutes[] = {5, 5, 7, 5, 7, 1};
  std::vector<OrderModel> orders;
  for (int i = 0; i < 6; ++i) orders.push_back(order(std::string(1, char('a' + i)).c_str(), minutes[i], "", "", OrderStatus::paid));
  const struct {
    std::size_t count;
    std::vector<std::string> ids;
  } cases[] = {{0, {}}, {1, {"c"}}, {3, {"c", "e", "a"}}, {5, {"c", "e", "a", "b", "d"}}, {9, {"c", "e", "a", "b", "d", "f"}}};
  for (const auto& c : cases) {
    std::vector<std::string> ids;
    for (const OrderModel* o : newestOrders(orders, c.count)) ids.push_back(o->id);
    EXPECT_EQ(ids, c.ids) << c.count;
  }
}

}  // namespace
}  // namespace quorvel
