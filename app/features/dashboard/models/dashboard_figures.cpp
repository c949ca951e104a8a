#include "features/dashboard/models/dashboard_figures.h"

#include "core/format/money_format.h"
#include "features/orders/models/money.h"
#include "features/orders/models/text_trim.h"
#include "shared/widgets/card_grid.h"

#include <algorithm>
#include <map>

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

std::vector<const OrderModel*> newestOrders(const std::vector<OrderModel>& orders, std::size_t count) {
  std::vector<const OrderModel*> pointers;
  pointers.reserve(orders.size());
  for (const OrderModel& order : orders) pointers.push_back(&order);
  const std::size_t shown = std::min(count, pointers.size());
  std::partial_sort(pointers.begin(), pointers.begin() + std::ptrdiff_t(shown), pointers.end(),
                    [](const OrderModel* a, const OrderModel* b) { return orderTime(*b) < orderTime(*a); });
  pointers.resize(shown);
  return pointers;
}

DashboardFigures dashboardFigures(const DashboardInputs& inputs) {
  static const std::vector<TableModel> kNoTables;
  static const std::vector<TableSessionModel> kNoVisits;
  static const std::vector<OrderModel> kNoOrders;
  const auto& tables = inputs.tables ? *inputs.tables : kNoTables;
  const auto& visits = inputs.visits ? *inputs.visits : kNoVisits;
  const auto& orders = inputs.confirmedOrders ? *inputs.confirmedOrders : kNoOrders;

  std::map<std::string, const TableModel*> tablesById;
  for (const TableModel& table : tables) tablesById.emplace(table.id, &table);

  DashboardFigures figures;
  figures.sales = formatMoney(double(inputs.revenuePence) / 100.0, inputs.currencySymbol);
  figures.orders = count(std::int64_t(inputs.liveOrders));
  figures.openTables = count(inputs.openTables);
  figures.kitchenQueue = count(std::count_if(orders.begin(), orders.end(),
                                             [](const OrderModel& o) { return o.status == OrderStatus::submitted; }));

  for (const OrderModel* order : newestOrders(orders, kRecentOrderRows)) {
    DashboardOrderRow row;
    row.id = QString::fromStdString(order->id);
    if (auto it = tablesById.find(order->tableId); it != tablesById.end()) {
      row.name = QString::fromStdString(it->second->name);
    } else {
      const std::string stored = trimText(order->tableName);
      row.name = stored.empty() ? QStringLiteral("Unknown Table") : QString::fromStdString(order->tableName);
    }
    QStringList lines;
    for (const OrderItemModel& item : order->items) {
      lines << QString::number(item.quantity) + QStringLiteral("x ") + QString::fromStdString(item.name);
    }
    row.lines = lines.isEmpty() ? QStringLiteral("No items") : lines.join(QStringLiteral(", "));
    row.statusWord = statusWord(order->status);
    row.statusColour = statusColour(order->status);
    figures.recentOrders.push_back(row);
  }

  for (const TableSessionModel& visit : visits) {
    if (visit.status == TableSessionStatus::closed) continue;
    if (figures.activeTables.size() == kActiveTableRows) break;
    DashboardTableRow row;
    row.id = QString::fromStdString(visit.id);
    auto it = tablesById.find(visit.tableId);
    row.name = it != tablesById.end() ? QString::fromStdString(it->second->name) : QStringLiteral("Unknown Table");
    const std::size_t n = visit.orderIds.size();
    row.line = QString::number(n) + (n == 1 ? QStringLiteral(" order") : QStringLiteral(" orders")) +
               QStringLiteral(" \u2022 ") + formatMoney(visit.total, inputs.currencySymbol);
    figures.activeTables.push_back(row);
  }
  return figures;
}

bool dashboardCardsSideBySide(double width) { return width >= 1100; }

int dashboardFigureColumns(double width) { return cardGridColumns(width, 210, {4, 2, 1}, 16, 4); }

}  // namespace quorvel
