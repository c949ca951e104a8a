#pragma once

// The dashboard at a glance: four figures, the five newest confirmed orders and the open
// visits, recomputed from what the page watches.

#include "core/sales_domain/order_model.h"
#include "features/tables/models/table_model.h"
#include "core/sales_domain/table_session_model.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

// The order rows of the last figures: a recompute reuses the row of an order whose texts would
// read as before (same id, shown name, lines and status) instead of building them again, and
// the four figure texts when their numbers are as before. The dashboard keeps one between
// recomputes; most recomputes (a payment, a visit, one new order) leave most of the five rows as
// they were.
class DashboardRowMemo {
 public:
  struct Counts {
    std::int64_t revenuePence = -1;
    QString currencySymbol;
    std::size_t liveOrders = 0;
    int openTables = 0;
    std::int64_t kitchenQueue = 0;
    bool operator==(const Counts&) const = default;
  };
  Counts counts;  // what the texts below were written from; none yet: revenue -1 matches nothing real
  QString sales, orders, openTables, kitchenQueue;
  struct Entry {
    OrderStatus status = OrderStatus::draft;  // the row's word and colour follow it
    DashboardOrderRow row;
  };
  std::vector<Entry> entries;  // the rows of the last figures
  std::vector<Entry> spare;    // room for the next rows, swapped with `entries`
  std::string scratch;         // room for a row's lines text, kept between recomputes
};

struct DashboardInputs {
  std::int64_t revenuePence = 0;
  std::size_t liveOrders = 0;
  int openTables = 0;
  QString currencySymbol;
  const std::vector<TableModel>* tables = nullptr;
  const std::vector<TableSessionModel>* visits = nullptr;
  const std::vector<OrderModel>* confirmedOrders = nullptr;
  DashboardRowMemo* rowMemo = nullptr;  // none: every row built afresh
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
