/*
 * Turns orders, bills and day ids into the texts, colours and counts that the order history shows.
 * Day ids are compared as plain strings, which puts them in date order because they read
 * "YYYY-MM-DD", and are parsed only where calendar arithmetic is needed. One private filter test
 * serves both the kept orders and the empty note, so a list and its note agree on what matches.
 * Nothing here keeps state: the open day, the calendar and the currency symbol come in as
 * arguments.
 */
#include "features/orders/presentation/order_history.h"

#include "core/format/bidi_isolate.h"
#include "core/format/business_day_format.h"
#include "core/format/clock_format.h"
#include "core/format/money_format.h"
#include "core/theme/palette.h"
#include "core/sales_domain/order_model.h"
#include "core/sales_domain/session_bill_model.h"
#include "core/format/text_trim.h"
#include "features/shifts/models/business_calendar.h"
#include "features/shifts/models/day_id.h"

#include <algorithm>

namespace quorvel {

namespace {

const QColor kHistoryPickup(0xB4, 0x53, 0x09);
const QColor kHistoryDelivery(0x1D, 0x4E, 0xD8);

QString historyTrimmed(std::string_view text) { return QString::fromStdString(trimText(text)); }

// An order without a takeout type is dine-in, and an empty type equals neither pickup nor
// delivery. "all", "bills" and unknown names fall through and keep the order.
bool keptBy(const OrderModel& order, const QString& filter) {
  if (filter == history_filter::dineIn) return !order.takeoutType;
  if (filter == history_filter::pickup) return order.takeoutType == TakeoutType::pickup;
  if (filter == history_filter::delivery) return order.takeoutType == TakeoutType::delivery;
  return true;
}

}  // namespace

QString historyDateLabel(const std::optional<std::string>& shownDay, const std::optional<std::string>& today) {
  if (!shownDay) return QStringLiteral("...");
  if (today) {
    if (*shownDay == *today) return QStringLiteral("Today");
    // Counted by calendar date from the open day: with 2024-03-01 open, 2024-02-29 is "Yesterday".
    // If either id can't be read as a date, the dated form below is used.
    const std::optional<QDate> todayDate = readBusinessDate(QString::fromStdString(*today));
    const std::optional<QDate> shownDate = readBusinessDate(QString::fromStdString(*shownDay));
    if (todayDate && shownDate && *shownDate == todayDate->addDays(-1)) return QStringLiteral("Yesterday");
  }
  return formatBusinessDayWithYear(QString::fromStdString(*shownDay));
}

QString historyOlderDayLabel(const std::string& shownDay, const std::optional<std::string>& today,
                             const std::optional<BusinessCalendar>& calendar) {
  const QString label = historyDateLabel(shownDay, today);
  if (!today || shownDay > *today) return label;
  std::optional<std::string> previous;
  if (calendar) previous = calendar->serviceDayBefore(*today);
  // With 2024-05-14 open and 2024-05-13 as the service day before it, the 13th gives an empty
  // label and the 12th gives its own. Without a calendar the open day is the limit, so the 13th is
  // labelled too.
  return shownDay < previous.value_or(*today) ? label : QString();
}

std::optional<std::string> historyPreviousDay(const std::optional<std::string>& serviceDayBefore,
                                              const std::optional<std::string>& recordedDayBefore) {
  if (!serviceDayBefore) return recordedDayBefore;
  if (!recordedDayBefore) return serviceDayBefore;
  return std::max(*serviceDayBefore, *recordedDayBefore);
}

std::optional<std::string> historyNextDay(const std::string& shownDay, const std::optional<std::string>& serviceDayAfter,
                                          const std::optional<std::string>& recordedDayAfter,
                                          const std::optional<std::string>& today) {
  std::optional<std::string> earliest;
  for (const auto& candidate : {serviceDayAfter, recordedDayAfter, today}) {
    // From 2024-05-10, with service day 05-13, recorded day 05-11 and open day 05-14, the result
    // is 05-11.
    if (candidate && *candidate > shownDay && (!earliest || *candidate < *earliest)) earliest = candidate;
  }
  // Acts only when the shown day is the open day or later; before that, today is itself a
  // candidate and nothing later can win. With 05-14 both shown and open and 05-15 as the service
  // day after, the result is 05-14, which the history screen takes as no step.
  if (earliest && today && *earliest > *today) return today;
  return earliest;
}

std::vector<const OrderModel*> historyFiltered(const std::vector<OrderModel>& orders, const QString& filter) {
  // The pointers lead into the caller's vector, which has to stay alive and unchanged while the
  // result is in use.
  std::vector<const OrderModel*> kept;
  kept.reserve(orders.size());
  for (const OrderModel& order : orders)
    if (keptBy(order, filter)) kept.push_back(&order);
  return kept;
}

// The counts cover the whole day, whatever filter is selected. Three dine-in and two pickup orders
// with no paid bill give "All" 5, "Dine-in" 3 and "Pickup" 2. A selected filter whose count is 0
// has no chip, so then none is marked selected.
std::vector<HistoryChip> historyChips(const std::vector<OrderModel>& dayOrders, int paidBills, const QString& filter) {
  int dineIn = 0, pickup = 0, delivery = 0;
  for (const OrderModel& order : dayOrders) {
    if (!order.takeoutType) ++dineIn;
    else if (*order.takeoutType == TakeoutType::pickup) ++pickup;
    else ++delivery;
  }
  std::vector<HistoryChip> chips;
  auto add = [&](const QString& key, const char* label, int count, bool always) {
    if (always || count > 0) chips.push_back(HistoryChip{key, QString::fromLatin1(label), count, key == filter});
  };
  add(history_filter::all, "All", int(dayOrders.size()), true);
  add(history_filter::dineIn, "Dine-in", dineIn, false);
  add(history_filter::pickup, "Pickup", pickup, false);
  add(history_filter::delivery, "Delivery", delivery, false);
  add(history_filter::bills, "Bills", paidBills, false);
  return chips;
}

QString historyEmptyNote(const std::vector<OrderModel>& dayOrders, const QString& filter, bool shownDayIsToday) {
  if (dayOrders.empty())
    return shownDayIsToday ? QStringLiteral("No orders yet today.") : QStringLiteral("No orders on this day.");
  // This filter lists bills, so whether an order matches says nothing about its rows.
  if (filter == history_filter::bills) return {};
  for (const OrderModel& order : dayOrders)
    if (keptBy(order, filter)) return {};
  return QStringLiteral("No orders match this filter.");
}

HistoryOrderRow historyOrderRow(const OrderModel& order, const QString& currencySymbol, bool withAmount) {
  HistoryOrderRow row;
  if (!order.takeoutType) {
    row.type = QStringLiteral("Dine-in");
    row.typeColor = QColor::fromRgba(palette::teal);
  } else if (*order.takeoutType == TakeoutType::pickup) {
    row.type = QStringLiteral("Pickup");
    row.typeColor = kHistoryPickup;
  } else {
    row.type = QStringLiteral("Delivery");
    row.typeColor = kHistoryDelivery;
  }
  const QString table = historyTrimmed(order.tableName);
  // An order without a submission time shows when it was created.
  row.title = (table.isEmpty() ? QStringLiteral("Ticket") : isolated(table)) + QStringLiteral("  ") +
              formatClock(order.submittedAt.value_or(order.createdAt).toLocalDateTime());
  row.customer = isolated(historyTrimmed(order.customerName.value_or(std::string())));
  // A void summary takes the place of the item list, even when the order still holds items.
  if (const auto voided = order.voidSummary()) {
    row.summary = QString::fromStdString(*voided);
  } else if (order.items.empty()) {
    row.summary = QStringLiteral("No items");
  } else {
    QStringList lines;
    for (const auto& line : order.items)
      lines << QString::number(line.quantity) + QStringLiteral(" \u00D7 ") + isolated(QString::fromStdString(line.name));
    row.summary = lines.join(QStringLiteral(", "));
  }
  // Uses the tax rate stored on the order. An amount beyond money's range throws here, so a caller
  // that passes false still gets the rest of the row.
  if (withAmount) row.amount = formatMoney(order.chargesWithTaxRate(order.taxRate).total(), currencySymbol);
  if (order.status == OrderStatus::paid) {
    row.badge = QStringLiteral("Paid");
    row.badgeColor = QColor::fromRgba(palette::success);
  } else if (order.status == OrderStatus::cancelled) {
    row.badge = QStringLiteral("Voided");
    row.badgeColor = QColor::fromRgba(palette::risky);
  }
  return row;
}

HistoryBillRow historyBillRow(const SessionBillModel& bill, const QString& currencySymbol) {
  HistoryBillRow row;
  const QString table = historyTrimmed(bill.tableName);
  row.title = table.isEmpty() ? QStringLiteral("Table") : isolated(table);
  const std::int64_t items = bill.totalItems();
  row.subtitle = formatClock(bill.closedAt.toLocalDateTime()) + QStringLiteral(" \u00B7 ") + QString::number(items) +
                 (items == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
  row.amount = formatMoney(bill.total, currencySymbol);
  return row;
}

std::vector<SessionBillModel> newestClosedFirst(std::vector<SessionBillModel> bills) {
  // Stable, so bills closed at the same moment keep their given order.
  std::stable_sort(bills.begin(), bills.end(),
                   [](const SessionBillModel& a, const SessionBillModel& b) { return a.closedAt > b.closedAt; });
  return bills;
}

ReprintQuestion reprintQuestion(const QString& olderDayLabel) {
  return ReprintQuestion{QStringLiteral("Reprint an older bill?"),
                         QStringLiteral("This bill is from ") + olderDayLabel +
                             QStringLiteral(". Reprinting does not change the sale."),
                         QStringLiteral("Print"), QStringLiteral("Cancel"), QStringLiteral("print")};
}

}  // namespace quorvel
