#pragma once

// The dashboard at a glance: four figures, the five newest confirmed orders and the open
// visits, recomputed from what the page watches.

#include "features/orders/models/order_model.h"
#include "features/tables/models/table_model.h"
#include "features/tables/models/table_session_model.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

namespace quorvel {

struct DashboardOrderRow {
  QString id;
  QString name;
  QString lines;  // "2x Margherita, 1x Cola" or "No items"
  QString statusWord;
  QColor statusColour;
  bool operator==(const DashboardOrderRow&) const = default;
};

struct DashboardTableRow {
  QString id;
  QString name;
  QString line;  // "3 orders • £42.50"
  bool operator==(const DashboardTableRow&) const = default;
};

struct DashboardInputs {
  std::int64_t revenuePence = 0;
  std::size_t liveOrders = 0;
  int openTables = 0;
  QString currencySymbol;
  const std::vector<TableModel>* tables = nullptr;
  const std::vector<TableSessionModel>* visits = nullptr;
  const std::vector<OrderModel>* confirmedOrders = nullptr;
};

struct DashboardFigures {
  QString sales;
  QString orders;
  QString openTables;
  QString kitchenQueue;
  std::vector<DashboardOrderRow> recentOrders;
  std::vector<DashboardTableRow> activeTables;
  bool operator==(const DashboardFigures&) const = default;
};

inline constexpr std::size_t kRecentOrderRows = 5;
inline constexpr std::size_t kActiveTableRows = 4;

DashboardFigures dashboardFigures(const DashboardInputs& inputs);

// The newest `count` orders by submit time, else creation time, newest first.
std::vector<const OrderModel*> newestOrders(const std::vector<OrderModel>& orders, std::size_t count);

// The two cards side by side from 1100 logical pixels of content width.
bool dashboardCardsSideBySide(double width);
// Figure cards per row: 4 from 888, 2 from 436, else 1.
int dashboardFigureColumns(double width);

}  // namespace quorvel
