/*
 * Turns a table's state into what its details dialog shows and offers. The functions hold no state
 * and call no store: the caller passes in the table, the visit and what it knows of the orders,
 * and gets back texts, a colour, a bill or a list of actions. The order of the action list is the
 * order in which they are pushed.
 */
#include "features/tables/models/table_details.h"

#include "core/format/money_format.h"
#include "core/format/money.h"
#include "features/tables/models/table_names.h"

namespace quorvel {

std::string tableStatusLabel(TableStatus status) {
  switch (status) {
    case TableStatus::available: return "Available";
    case TableStatus::occupied: return "Occupied";
    case TableStatus::reserved: return "Reserved";
  }
  // Reached only by a value outside the enum, which then reads as available, in label and colour
  // alike.
  return "Available";
}

std::uint32_t tableStatusColour(TableStatus status) {
  switch (status) {
    case TableStatus::available: return 0xFF15803Du;
    case TableStatus::occupied: return 0xFFB45309u;
    case TableStatus::reserved: return 0xFF475569u;
  }
  return 0xFF15803Du;
}

std::string tableDetailsSubtitle(const TableModel& table, const std::vector<RoomModel>& rooms) {
  // An empty name from roomNameOf is what marks a table as not placed.
  const std::string room = roomNameOf(rooms, table);
  return std::to_string(table.seats) + " seats \u00B7 " + (room.empty() ? std::string("Not Placed") : room);
}

QString billSoFarLine(const std::vector<double>& billableTotals, const QString& currencySymbol) {
  const std::size_t count = billableTotals.size();
  // Only a count of exactly 1 is singular, so an empty list reads "0 orders".
  return QString::number(count) + (count == 1 ? QStringLiteral(" order") : QStringLiteral(" orders")) +
         QStringLiteral(" \u00B7 ") + formatMoney(sumMoney(billableTotals), currencySymbol);
}

LiveBill tableLiveBill(const TableModel& table, const std::optional<TableSessionModel>& openVisit) {
  // The status is tested first, so a visit passed with a table that is not occupied shows no bill.
  // An occupied table without a visit, or with a total of 0, gives NoBillYet.
  if (table.status != TableStatus::occupied) return std::monostate{};
  if (!openVisit || openVisit->total == 0) return NoBillYet{};
  return openVisit->total;
}

std::vector<TableAction> tableDetailsActions(const TableActionsInput& input) {
  std::vector<TableAction> actions{{TableActionKind::close, "Close", TableActionStyle::dismiss}};
  if (input.memberMayWork) {
    if (input.hasVisit) {
      // hasBillableOrders has three states. While it is unset neither comparison holds, so a table
      // with a visit gets no status action until the orders are known. A member who may work sees
      // Close, Make Available..., Take Payment, Order when it is true, and Close, Make Available,
      // Order when it is false.
      if (input.hasBillableOrders == true) {
        // Asks nothing itself: the status change shows the close choice.
        actions.push_back({TableActionKind::makeAvailableAsking, "Make Available...", TableActionStyle::risky});
      } else if (input.hasBillableOrders == false) {
        actions.push_back({TableActionKind::makeAvailable, "Make Available", TableActionStyle::action});
      }
    } else if (input.status == TableStatus::reserved) {
      actions.push_back({TableActionKind::makeAvailable, "Make Available", TableActionStyle::action});
    } else {
      actions.push_back({TableActionKind::reserve, "Reserve", TableActionStyle::action});
    }
    // Tested apart from the status action so that Take Payment comes after it and before Order.
    if (input.hasVisit && input.hasBillableOrders == true)
      actions.push_back({TableActionKind::takePayment, "Take Payment", TableActionStyle::action});
  }
  actions.push_back({TableActionKind::order, "Order", TableActionStyle::main});
  return actions;
}

std::vector<TableAction> tableDetailsActionsUnshown() {
  return {{TableActionKind::close, "Close", TableActionStyle::main}};
}

std::string unpaidOrdersMessage(std::size_t count) {
  const std::string orders = count == 1 ? "1 unpaid order" : std::to_string(count) + " unpaid orders";
  return "This table has " + orders + ". Take payment or void them first.";
}

// anyOrder tells a visit whose orders were all voided from one that never had any. Pass the same
// value to nothingToChargeClosed so that the note agrees with the question.
std::string nothingToChargeQuestion(const std::string& tableName, bool anyOrder) {
  return anyOrder ? "All orders on " + tableName + " were voided. Close the table?"
                  : "No orders were taken on " + tableName + ". Close the table?";
}

std::string nothingToChargeClosed(bool anyOrder) {
  return anyOrder ? "Table closed. All orders were voided." : "Table closed. No orders were taken.";
}

}  // namespace quorvel
