#include "features/dashboard/models/dashboard_figures.h"

#include "core/format/money_format.h"
#include "features/orders/models/money.h"
#include "features/orders/models/text_trim.h"
#include "shared/widgets/card_grid.h"

#include <algorithm>

namespace quorvel {

namespace {

Instant orderTime(const OrderModel& order) { return order.submittedAt.value_or(order.createdAt); }

QString statusWord(OrderStatus status) {
  switch (status) {
    case OrderStatus::draft: return QStringLiteral("Draft");
    case OrderStatus::submitted: return QStringLiteral("Submitted");
    case OrderStatus::paid: return QStringLiteral("Paid");
    case OrderStatus::cancelled: return QStringLiteral("Cancelled");
  }
  return {};
}

QColor statusColour(OrderStatus status) {
  switch (status) {
    case OrderStatus::draft: return QColor::fromRgba(0xFF6B7280);
    case OrderStatus::submitted: return QColor::fromRgba(0xFFB45309);
    case OrderStatus::paid: return QColor::fromRgba(0xFF15803D);
    case OrderStatus::cancelled: return QColor::fromRgba(0xFF8E3434);
  }
  return {};
}

QString count(std::int64_t n) { return QString::fromStdString(Money::groupThousands(n)); }

}  // namespace

namespace {

// The newest `count` orders, newest first, picked in one pass: each order is set beside the
// oldest of those kept so far and most go no further. Orders of equal time keep the list's order.
// `each` sees every order on the way (the page counts the kitchen queue in the same pass).
template <class Each>
std::vector<const OrderModel*> pickNewest(const std::vector<OrderModel>& orders, std::size_t count, Each each) {
  std::vector<const OrderModel*> kept;
  std::vector<Instant> times;  // of `kept`, newest first
  kept.reserve(std::min(count, orders.size()));
  times.reserve(kept.capacity());
  for (const OrderModel& order : orders) {
    each(order);
    if (count == 0) continue;
    const Instant time = orderTime(order);
    if (kept.size() == count && !(times.back() < time)) continue;
    std::size_t at = kept.size() == count ? count - 1 : kept.size();
    if (kept.size() < count) {
      kept.push_back(&order);
      times.push_back(time);
    }
    while (at > 0 && times[at - 1] < time) {
      kept[at] = kept[at - 1];
      times[at] = times[at - 1];
      --at;
    }
    kept[at] = &order;
    times[at] = time;
  }
  return kept;
}

// The first table of that id.
const TableModel* tableWithId(const std::vector<TableModel>& tables, const std::string& id) {
  const auto found = std::find_if(tables.begin(), tables.end(), [&](const TableModel& table) { return table.id == id; });
  return found == tables.end() ? nullptr : &*found;
}

}  // namespace

std::vector<const OrderModel*> newestOrders(const std::vector<OrderModel>& orders, std::size_t count) {
  return pickNewest(orders, count, [](const OrderModel&) {});
}

DashboardFigures dashboardFigures(const DashboardInputs& inputs) {
  static const std::vector<TableModel> kNoTables;
  static const std::vector<TableSessionModel> kNoVisits;
  static const std::vector<OrderModel> kNoOrders;
  const auto& tables = inputs.tables ? *inputs.tables : kNoTables;
  const auto& visits = inputs.visits ? *inputs.visits : kNoVisits;
  const auto& orders = inputs.confirmedOrders ? *inputs.confirmedOrders : kNoOrders;

  DashboardFigures figures;
  figures.sales = formatMoney(double(inputs.revenuePence) / 100.0, inputs.currencySymbol);
  figures.orders = count(std::int64_t(inputs.liveOrders));
  figures.openTables = count(inputs.openTables);
  std::int64_t kitchenQueue = 0;
  const auto newest = pickNewest(orders, kRecentOrderRows, [&kitchenQueue](const OrderModel& order) {
    kitchenQueue += order.status == OrderStatus::submitted ? 1 : 0;
  });
  figures.kitchenQueue = count(kitchenQueue);

  figures.recentOrders.reserve(newest.size());
  for (const OrderModel* order : newest) {
    DashboardOrderRow row;
    row.id = QString::fromStdString(order->id);
    if (const TableModel* table = tableWithId(tables, order->tableId)) {
      row.name = QString::fromStdString(table->name);
    } else {
      const std::string stored = trimText(order->tableName);
      row.name = stored.empty() ? QStringLiteral("Unknown Table") : QString::fromStdString(order->tableName);
    }
    if (order->items.empty()) {
      row.lines = QStringLiteral("No items");
    } else {
      for (const OrderItemModel& item : order->items) {
        if (!row.lines.isEmpty()) row.lines += QStringLiteral(", ");
        row.lines += QString::number(item.quantity);
        row.lines += QStringLiteral("x ");
        row.lines += QString::fromStdString(item.name);
      }
    }
    row.statusWord = statusWord(order->status);
    row.statusColour = statusColour(order->status);
    figures.recentOrders.push_back(std::move(row));
  }

  for (const TableSessionModel& visit : visits) {
    if (visit.status == TableSessionStatus::closed) continue;
    if (figures.activeTables.size() == kActiveTableRows) break;
    DashboardTableRow row;
    row.id = QString::fromStdString(visit.id);
    const TableModel* table = tableWithId(tables, visit.tableId);
    row.name = table ? QString::fromStdString(table->name) : QStringLiteral("Unknown Table");
    const std::size_t n = visit.orderIds.size();
    row.line = QString::number(n) + (n == 1 ? QStringLiteral(" order") : QStringLiteral(" orders")) +
               QStringLiteral(" \u2022 ") + formatMoney(visit.total, inputs.currencySymbol);
    figures.activeTables.push_back(std::move(row));
  }
  return figures;
}

bool dashboardCardsSideBySide(double width) { return width >= 1100; }

int dashboardFigureColumns(double width) { return cardGridColumns(width, 210, {4, 2, 1}, 16, 4); }

}  // namespace quorvel
