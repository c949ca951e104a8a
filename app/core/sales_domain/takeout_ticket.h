#pragma once

// How a takeout ticket reads on the counter and in the order history.

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

struct OrderModel;
struct OrderItemModel;

// The customer's name, else "Ticket 6:05 PM" (submitted, else created, local time).
QString takeoutTicketName(const OrderModel& order);

// "3 items · ready 6:20 PM": the item count and the stage's time.
QString takeoutTicketSummary(const OrderModel& order);

// The details under an order line: "+ Large  (+£1.00)" per option, and the trimmed note.
struct OrderLineDetails {
  QStringList options;
  QString note;  // "Note: no onions", or empty
  bool empty() const { return options.isEmpty() && note.isEmpty(); }
  bool operator==(const OrderLineDetails&) const = default;
};
using MoneyFormatter = std::function<QString(double amount, bool showPlus)>;
OrderLineDetails orderLineDetails(const OrderItemModel& line, const MoneyFormatter& formatMoney);

}  // namespace quorvel
