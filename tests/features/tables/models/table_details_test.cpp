/*
 * Checks what the details of a table offer and say: the action buttons, the subtitle, the bill
 * line, the live bill and the closing messages. The functions take plain values and return values,
 * so each test passes inputs and compares the answer, with no shared state between tests.
 */
#include "features/tables/models/table_details.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Kind = TableActionKind;

// Keeps the order of the actions but drops label and style, so the case table below checks which
// buttons appear and in what sequence.
std::vector<Kind> kindsOf(const std::vector<TableAction>& actions) {
  std::vector<Kind> kinds;
  for (const TableAction& action : actions) kinds.push_back(action.kind);
  return kinds;
}

TEST(TableDetails, ActionsByVisitBillableOrdersReservationAndStanding) {
  struct Case {
    std::string what;
    TableActionsInput input;
    std::vector<Kind> expected;
  };
  // An empty optional stands for orders not loaded yet. It is distinct from false: with false the
  // table can be made available at once, while an undecided visit offers neither that nor payment.
  const std::optional<bool> undecided;
  const std::vector<Case> cases = {
      {"free table", {false, false, TableStatus::available, true}, {Kind::close, Kind::reserve, Kind::order}},
      {"reserved table", {false, false, TableStatus::reserved, true}, {Kind::close, Kind::makeAvailable, Kind::order}},
      {"visit, orders still loading", {true, undecided, TableStatus::occupied, true}, {Kind::close, Kind::order}},
      {"visit with billable orders",
       {true, true, TableStatus::occupied, true},
       {Kind::close, Kind::makeAvailableAsking, Kind::takePayment, Kind::order}},
      {"visit whose orders were all voided", {true, false, TableStatus::occupied, true},
       {Kind::close, Kind::makeAvailable, Kind::order}},
      {"member who may not work", {true, true, TableStatus::occupied, false}, {Kind::close, Kind::order}},
      {"member who may not work, reserved", {false, false, TableStatus::reserved, false}, {Kind::close, Kind::order}},
  };
  for (const Case& each : cases) EXPECT_EQ(kindsOf(tableDetailsActions(each.input)), each.expected) << each.what;

  // Label and style are checked on this one input, where Make Available is the risky variant that
  // asks first.
  const auto asking = tableDetailsActions({true, true, TableStatus::occupied, true});
  EXPECT_EQ(asking[1], (TableAction{Kind::makeAvailableAsking, "Make Available...", TableActionStyle::risky}));
  EXPECT_EQ(asking.front().label, "Close");
  EXPECT_EQ(asking.back(), (TableAction{Kind::order, "Order", TableActionStyle::main}));
}

TEST(TableDetails, HeaderBillAndLiveStatusTexts) {
  TableModel table;
  table.id = "t1";
  table.name = "One";
  table.seats = 1;
  table.shape = TableShape::round;
  table.placement = TablePlacement{"r1", 0, 0, 0};
  const std::vector<RoomModel> rooms{{"r1", "  Dining ", 20, 20, std::nullopt}};
  EXPECT_EQ(tableDetailsSubtitle(table, rooms), "1 seats \u00B7 Dining");
  // The table has a placement, but its room is not in the list, so it reads as not placed.
  EXPECT_EQ(tableDetailsSubtitle(table, {}), "1 seats \u00B7 Not Placed");

  EXPECT_EQ(billSoFarLine({4.5}, QStringLiteral("\u00A3")), QStringLiteral("1 order \u00B7 \u00A34.50"));
  // The line counts the amounts and shows their sum with two decimals: 4.5 + 0.1 + 0.2 gives 4.80.
  EXPECT_EQ(billSoFarLine({4.5, 0.1, 0.2}, QStringLiteral("\u00A3")), QStringLiteral("3 orders \u00B7 \u00A34.80"));

  EXPECT_EQ(tableStatusLabel(TableStatus::reserved), "Reserved");
  EXPECT_EQ(tableStatusColour(TableStatus::occupied), 0xFFB45309u);

  TableSessionModel visit;
  visit.id = "session_1";
  visit.tableId = "t1";
  EXPECT_EQ(tableLiveBill(table, visit), LiveBill(std::monostate{}));  // shown only for an occupied table
  table.status = TableStatus::occupied;
  // An occupied table without a bill total reads the same whether the visit lacks a total or there
  // is no visit at all. Once the total is set, the amount itself is returned.
  EXPECT_EQ(tableLiveBill(table, visit), LiveBill(NoBillYet{}));
  EXPECT_EQ(tableLiveBill(table, std::nullopt), LiveBill(NoBillYet{}));
  visit.total = 12.5;
  EXPECT_EQ(tableLiveBill(table, visit), LiveBill(12.5));
}

TEST(TableDetails, ClosingTexts) {
  EXPECT_EQ(unpaidOrdersMessage(1), "This table has 1 unpaid order. Take payment or void them first.");
  EXPECT_EQ(unpaidOrdersMessage(3), "This table has 3 unpaid orders. Take payment or void them first.");
  // The flag separates orders that were taken and then voided (true) from a visit with no orders
  // (false).
  EXPECT_EQ(nothingToChargeQuestion("One", true), "All orders on One were voided. Close the table?");
  EXPECT_EQ(nothingToChargeQuestion("One", false), "No orders were taken on One. Close the table?");
  EXPECT_EQ(nothingToChargeClosed(true), "Table closed. All orders were voided.");
  EXPECT_EQ(nothingToChargeClosed(false), "Table closed. No orders were taken.");
}

}  // namespace
}  // namespace quorvel
