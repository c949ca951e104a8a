#include "features/dashboard/models/dashboard_figures.h"

#include "core/format/money_format.h"
#include "core/format/text_trim.h"
#include "shared/widgets/card_grid.h"

#include <QAnyStringView>
#include <QStringView>
#include <QUtf8StringView>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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

// Kept built: a colour made per row costs more than the rest of the row's fixed parts.
const QColor& statusColour(OrderStatus status) {
  static const QColor draft = QColor::fromRgba(0xFF6B7280);
  static const QColor submitted = QColor::fromRgba(0xFFB45309);
  static const QColor paid = QColor::fromRgba(0xFF15803D);
  static const QColor cancelled = QColor::fromRgba(0xFF8E3434);
  static const QColor none;
  switch (status) {
    case OrderStatus::draft: return draft;
    case OrderStatus::submitted: return submitted;
    case OrderStatus::paid: return paid;
    case OrderStatus::cancelled: return cancelled;
  }
  return none;
}

// 1,234: written right to left into a buffer and converted once.
QString writtenCount(std::int64_t n) {
  char buffer[32];
  char* const end = buffer + sizeof buffer;
  char* at = end;
  std::uint64_t magnitude = n < 0 ? 0ULL - std::uint64_t(n) : std::uint64_t(n);
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--at = ',';
    *--at = char('0' + magnitude % 10);
    magnitude /= 10;
    ++digits;
  } while (magnitude > 0);
  if (n < 0) *--at = '-';
  return QString::fromLatin1(at, qsizetype(end - at));
}

// The counts a restaurant's dashboard shows are nearly always under a thousand: those texts are
// written once and shared, so a recompute allocates none for them.
QString count(std::int64_t n) {
  constexpr std::int64_t kShared = 1000;
  if (n < 0 || n >= kShared) return writtenCount(n);
  static const std::vector<QString> shared = [] {
    std::vector<QString> texts;
    texts.reserve(kShared);
    for (std::int64_t i = 0; i < kShared; ++i) texts.push_back(writtenCount(i));
    return texts;
  }();
  return shared[std::size_t(n)];
}

// "2x Margherita, 1x Cola" as UTF-8 into `scratch` (kept between rows and recomputes, so its
// room is allocated once); nothing for no lines.
void writeLinesText(const std::vector<OrderItemModel>& items, std::string& scratch) {
  scratch.clear();
  for (const OrderItemModel& item : items) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), item.quantity);
    if (!scratch.empty()) scratch.append(", ", 2);
    scratch.append(digits, written.ptr);
    scratch.append("x ", 2);
    scratch.append(item.name);
  }
}

// A stored text as shown: ASCII (ids, nearly every name) widened straight into the string, anything
// else decoded as UTF-8.
QString shownText(const std::string& text) {
  QString shown(qsizetype(text.size()), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(shown.data());
  unsigned char seen = 0;
  for (const char c : text) {
    seen |= static_cast<unsigned char>(c);
    *out++ = char16_t(static_cast<unsigned char>(c));
  }
  return seen & 0x80 ? QString::fromStdString(text) : shown;
}

// The same text written straight into the row's string for a row built afresh, room for it all
// taken once; a name with anything but ASCII (rare) sends the whole text through the UTF-8 path.
QString linesText(const std::vector<OrderItemModel>& items) {
  if (items.empty()) return QStringLiteral("No items");
  constexpr qsizetype kQuantityRoom = 20 + 2 + 2;  // digits, "x ", ", "
  qsizetype room = 0;
  for (const OrderItemModel& item : items) room += kQuantityRoom + qsizetype(item.name.size());
  QString text(room, Qt::Uninitialized);
  char16_t* const start = reinterpret_cast<char16_t*>(text.data());
  char16_t* out = start;
  for (const OrderItemModel& item : items) {
    if (out != start) {
      *out++ = u',';
      *out++ = u' ';
    }
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), item.quantity);
    for (const char* at = digits; at != written.ptr; ++at) *out++ = char16_t(*at);
    *out++ = u'x';
    *out++ = u' ';
    unsigned char seen = 0;
    for (const char c : item.name) {
      seen |= static_cast<unsigned char>(c);
      *out++ = char16_t(static_cast<unsigned char>(c));
    }
    if (seen & 0x80) {
      std::string utf8;
      writeLinesText(items, utf8);
      return QString::fromStdString(utf8);
    }
  }
  text.resize(qsizetype(out - start));
  return text;
}

}  // namespace

namespace {

// The newest `count` orders, newest first, picked in one pass into `kept` and their times into
// `times` (room for `count` each, the caller's: on the stack for the few the page shows): each
// order is set beside the oldest of those kept so far and most go no further. Orders of equal
// time keep the list's order. Gives how many were kept. Counts the submitted orders on the way
// into `submitted` when given (the page's kitchen queue), in a local: a count kept behind a
// pointer would be stored and loaded again for every order.
std::size_t pickNewest(const std::vector<OrderModel>& orders, std::size_t count, const OrderModel** kept,
                       Instant* times, std::int64_t* submitted) {
  std::size_t picked = 0;
  std::int64_t submittedSoFar = 0;
  for (const OrderModel& order : orders) {
    submittedSoFar += order.status == OrderStatus::submitted ? 1 : 0;
    if (count == 0) continue;
    const Instant time = orderTime(order);
    if (picked == count && !(times[count - 1] < time)) continue;
    std::size_t at = picked == count ? count - 1 : picked++;
    while (at > 0 && times[at - 1] < time) {
      kept[at] = kept[at - 1];
      times[at] = times[at - 1];
      --at;
    }
    kept[at] = &order;
    times[at] = time;
  }
  if (submitted) *submitted = submittedSoFar;
  return picked;
}

// Compared inline from the end: ids of one plan are short and tell apart late ("t1", "t12"), and
// a library call per table costs more than the few bytes it looks at.
bool sameTableId(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t at = a.size(); at-- > 0;)
    if (a[at] != b[at]) return false;
  return true;
}

// The first table of that id.
const TableModel* tableWithId(const std::vector<TableModel>& tables, const std::string& id) {
  const auto found =
      std::find_if(tables.begin(), tables.end(), [&](const TableModel& table) { return sameTableId(table.id, id); });
  return found == tables.end() ? nullptr : &*found;
}

// The stored name an order's row shows: its table's on the plan, else the one it was sent with;
// none when both are missing or blank ("Unknown Table").
const std::string* shownTableName(const std::vector<TableModel>& tables, const OrderModel& order) {
  if (const TableModel* table = tableWithId(tables, order.tableId)) return &table->name;
  return isBlankText(order.tableName) ? nullptr : &order.tableName;
}

// The row of an order with its lines text.
DashboardOrderRow orderRow(const OrderModel& order, const std::string* name, QString lines) {
  DashboardOrderRow row;
  row.id = shownText(order.id);
  row.name = name ? shownText(*name) : QStringLiteral("Unknown Table");
  row.lines = std::move(lines);
  row.statusWord = statusWord(order.status);
  row.statusColour = statusColour(order.status);
  return row;
}

bool readsAs(const QString& shown, std::string_view text) {
  return QAnyStringView::equal(QStringView(shown), QUtf8StringView(text));
}

// Whether building the order's row again would give the kept one: the texts are compared as
// shown, so no copy of what they were built from is kept.
bool rowReadsAs(const DashboardRowMemo::Entry& entry, const OrderModel& order, const std::string* name,
                const std::string& lines) {
  if (entry.status != order.status || !readsAs(entry.row.id, order.id)) return false;
  if (!(name ? readsAs(entry.row.name, *name) : entry.row.name == QLatin1StringView("Unknown Table"))) return false;
  return order.items.empty() ? entry.row.lines == QLatin1StringView("No items") : readsAs(entry.row.lines, lines);
}

}  // namespace

std::vector<const OrderModel*> newestOrders(const std::vector<OrderModel>& orders, std::size_t count) {
  std::vector<const OrderModel*> kept(std::min(count, orders.size()));
  std::vector<Instant> times(kept.size());
  kept.resize(pickNewest(orders, kept.size(), kept.data(), times.data(), nullptr));
  return kept;
}

DashboardFigures dashboardFigures(const DashboardInputs& inputs) {
  static const std::vector<TableModel> kNoTables;
  static const std::vector<TableSessionModel> kNoVisits;
  static const std::vector<OrderModel> kNoOrders;
  const auto& tables = inputs.tables ? *inputs.tables : kNoTables;
  const auto& visits = inputs.visits ? *inputs.visits : kNoVisits;
  const auto& orders = inputs.confirmedOrders ? *inputs.confirmedOrders : kNoOrders;

  DashboardFigures figures;
  std::int64_t kitchenQueue = 0;
  const OrderModel* newestRows[kRecentOrderRows];
  Instant newestTimes[kRecentOrderRows];
  const std::span<const OrderModel* const> newest(
      newestRows, pickNewest(orders, kRecentOrderRows, newestRows, newestTimes, &kitchenQueue));
  const DashboardRowMemo::Counts counts{inputs.revenuePence, inputs.currencySymbol, inputs.liveOrders,
                                        inputs.openTables, kitchenQueue};
  if (inputs.rowMemo && inputs.rowMemo->counts == counts) {
    figures.sales = inputs.rowMemo->sales;
    figures.orders = inputs.rowMemo->orders;
    figures.openTables = inputs.rowMemo->openTables;
    figures.kitchenQueue = inputs.rowMemo->kitchenQueue;
  } else {
    figures.sales = formatMoney(double(inputs.revenuePence) / 100.0, inputs.currencySymbol);
    figures.orders = count(std::int64_t(inputs.liveOrders));
    figures.openTables = count(inputs.openTables);
    figures.kitchenQueue = count(kitchenQueue);
    if (inputs.rowMemo) {
      inputs.rowMemo->counts = counts;
      inputs.rowMemo->sales = figures.sales;
      inputs.rowMemo->orders = figures.orders;
      inputs.rowMemo->openTables = figures.openTables;
      inputs.rowMemo->kitchenQueue = figures.kitchenQueue;
    }
  }

  figures.recentOrders.reserve(newest.size());
  if (!inputs.rowMemo) {
    for (const OrderModel* order : newest)
      figures.recentOrders.push_back(orderRow(*order, shownTableName(tables, *order), linesText(order->items)));
  } else {
    DashboardRowMemo& memo = *inputs.rowMemo;
    auto& last = memo.entries;
    auto& next = memo.spare;
    next.clear();
    // Each kept row serves one order at most; the memo never holds more than the page's rows.
    static_assert(kRecentOrderRows <= 32);
    const std::size_t keptRows = std::min<std::size_t>(last.size(), 32);
    std::uint32_t taken = 0;
    for (const OrderModel* order : newest) {
      const std::string* name = shownTableName(tables, *order);
      writeLinesText(order->items, memo.scratch);
      std::size_t at = 0;
      while (at < keptRows && ((taken >> at & 1U) || !rowReadsAs(last[at], *order, name, memo.scratch))) ++at;
      if (at < keptRows) {
        taken |= 1U << at;
        next.push_back(std::move(last[at]));
      } else {
        next.push_back({order->status, orderRow(*order, name, linesText(order->items))});
      }
      figures.recentOrders.push_back(next.back().row);
    }
    std::swap(last, next);
    next.clear();  // the rows no order read as, and what was moved out
  }

  for (const TableSessionModel& visit : visits) {
    if (visit.status == TableSessionStatus::closed) continue;
    if (figures.activeTables.size() == kActiveTableRows) break;
    DashboardTableRow row;
    row.id = shownText(visit.id);
    const TableModel* table = tableWithId(tables, visit.tableId);
    row.name = table ? shownText(table->name) : QStringLiteral("Unknown Table");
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
