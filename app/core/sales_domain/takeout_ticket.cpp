/*
 * Builds the short texts of a takeout ticket from an order: its name, a summary with the item
 * count and a stage time, and the details under a line. Times pass through clockOf, which shows
 * them in local time, and submittedAt is preferred to createdAt where both are set.
 */
#include "core/sales_domain/takeout_ticket.h"

#include "core/format/clock_format.h"
#include "core/format/money.h"
#include "core/sales_domain/order_model.h"

namespace quorvel {

namespace {

QString clockOf(const Instant& at) { return formatClock(at.toLocalDateTime()); }

}  // namespace

QString takeoutTicketName(const OrderModel& order) {
  const QString name = QString::fromStdString(order.customerName.value_or(std::string())).trimmed();
  if (!name.isEmpty()) return name;
  return QStringLiteral("Ticket ") + clockOf(order.submittedAt.value_or(order.createdAt));
}

QString takeoutTicketSummary(const OrderModel& order) {
  const std::int64_t count = order.totalItems();
  QString text = QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
                 QStringLiteral(" \u00B7 ");
  // A ready order that is cancelled or has no takeout type falls through to its placed time, as
  // does one without a readyAt. The collected test below does not depend on this flag.
  const bool live = order.takeoutType && order.status != OrderStatus::cancelled;
  if (live && order.fulfilment == Fulfilment::ready && order.readyAt) {
    return text + QStringLiteral("ready ") + clockOf(*order.readyAt);
  }
  if (order.fulfilment == Fulfilment::collected && order.collectedAt) {
    return text + QStringLiteral("collected ") + clockOf(*order.collectedAt);
  }
  return text + QStringLiteral("placed ") + clockOf(order.submittedAt.value_or(order.createdAt));
}

OrderLineDetails orderLineDetails(const OrderItemModel& line, const MoneyFormatter& formatMoney) {
  OrderLineDetails details;
  for (const SelectedOptionModel& option : line.selectedOptions) {
    QString text = QStringLiteral("+ ") + QString::fromStdString(option.optionName);
    // A price change that comes to 0 pence adds no bracket, so the line stays "+ Large".
    if (Money::pence(option.priceDelta) != 0) {
      text += QStringLiteral("  (") + formatMoney(option.priceDelta, true) + QStringLiteral(")");
    }
    details.options.append(text);
  }
  const QString note = QString::fromStdString(line.note).trimmed();
  if (!note.isEmpty()) details.note = QStringLiteral("Note: ") + note;
  return details;
}

}  // namespace quorvel
