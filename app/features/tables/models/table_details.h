#pragma once

// The decisions of a table's details in service, apart from any window: the status label and
// colour, the header lines, the bill so far, the actions offered, and the texts of closing a
// table with unpaid orders or with nothing to charge.

#include "features/tables/models/room_model.h"
#include "features/tables/models/table_model.h"
#include "core/sales_domain/table_session_model.h"
#include "features/tables/models/table_status.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

std::string tableStatusLabel(TableStatus status);  // "Available", "Occupied", "Reserved"
std::uint32_t tableStatusColour(TableStatus status);  // ARGB

// "<seats> seats · <room name>", "Not Placed" for a table without a room; "seats" for every count.
std::string tableDetailsSubtitle(const TableModel& table, const std::vector<RoomModel>& rooms);

// "<n> order(s) · <amount>" for the billable orders' totals.
QString billSoFarLine(const std::vector<double>& billableTotals, const QString& currencySymbol);

// Under the label of an occupied table: the open visit's running total, or "No bill yet".
struct NoBillYet {
  bool operator==(const NoBillYet&) const = default;
};
using LiveBill = std::variant<std::monostate, NoBillYet, double>;  // monostate: not occupied
LiveBill tableLiveBill(const TableModel& table, const std::optional<TableSessionModel>& openVisit);

enum class TableActionKind { close, makeAvailableAsking, makeAvailable, reserve, takePayment, order };
enum class TableActionStyle { dismiss, risky, action, main };

struct TableAction {
  TableActionKind kind;
  std::string label;
  TableActionStyle style;
  bool operator==(const TableAction&) const = default;
};

struct TableActionsInput {
  bool hasVisit = false;
  // Whether the visit has billable orders; none while that is loading or failed.
  std::optional<bool> hasBillableOrders;
  TableStatus status = TableStatus::available;
  bool memberMayWork = false;
};

// The actions of the details dialog in order: Close, the status action (only for a member who
// may work), Take Payment (open visit, billable orders, member may work), Order.
std::vector<TableAction> tableDetailsActions(const TableActionsInput& input);
// While the table is not shown (loading, failed): Close alone, as the dialog's main button.
std::vector<TableAction> tableDetailsActionsUnshown();

// The close-choice dialog's message: "This table has 1 unpaid order. Take payment or void them first."
std::string unpaidOrdersMessage(std::size_t count);

// Closing a table that has nothing to charge: the question, and the note once closed.
std::string nothingToChargeQuestion(const std::string& tableName, bool anyOrder);
std::string nothingToChargeClosed(bool anyOrder);

}  // namespace quorvel
