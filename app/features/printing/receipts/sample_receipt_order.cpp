/*
 * Builds one fixed, paid cash delivery order in memory and hands out the same const instance on
 * every call. Small helpers turn literals into times and order lines, and the order is put
 * together only when it is first asked for.
 */
#include "features/printing/receipts/sample_receipt_order.h"

#include "core/sales_domain/order_model.h"

#include <QDateTime>

namespace quorvel {

namespace {

// The wall-clock time is read in the device's own zone, so the order shows 19:42 as local time
// wherever the app runs, while the underlying instant differs.
Instant localTime(int hour, int minute) {
  return Instant::fromQDateTime(QDateTime(QDate(2026, 7, 29), QTime(hour, minute), Qt::LocalTime));
}

OrderItemModel line(const char* id, const char* dishId, const char* name, const char* category, std::int64_t quantity,
                    double basePrice, std::vector<SelectedOptionModel> options = {}, const char* note = "") {
  OrderItemModel item;
  item.id = id;
  item.menuItemId = dishId;
  item.name = name;
  item.category = category;
  item.quantity = quantity;
  item.basePrice = basePrice;
  item.selectedOptions = std::move(options);
  item.note = note;
  return item;
}

OrderModel makeSample() {
  OrderModel order;
  order.id = "sample";
  order.tableId = "takeout";
  order.status = OrderStatus::paid;
  order.paymentMethod = PaymentMethod::cash;
  // Base prices come to 2 x 11.50 + 12.90 + 3 x 2.80 = 44.30, below the 60.00 received.
  order.cashReceived = 60.0;
  order.takeoutType = TakeoutType::delivery;
  order.createdAt = localTime(19, 42);
  order.submittedAt = localTime(19, 45);
  order.printStatus = OrderPrintStatus::none;
  order.createdByName = "Dana";
  order.customerName = "Robin Hale";
  order.deliveryAddress = "4 Mill Lane, Eastbrook";
  order.customerPhone = "555 267 391";
  SelectedOptionModel spice;
  spice.groupId = "g1";
  spice.groupName = "Spice";
  spice.optionId = "o1";
  spice.optionName = "Extra spicy";
  spice.priceDelta = 0.5;
  order.items = {
      line("i1", "m1", "Chicken Tikka Masala", "Mains", 2, 11.50, {spice}, "No coriander"),
      line("i2", "m2", "Lamb Korma", "Mains", 1, 12.90),
      line("i3", "m3", "Garlic Naan", "Breads", 3, 2.80),
  };
  return order;
}

}  // namespace

const OrderModel& sampleReceiptOrder() {
  // A function-local static is initialised once even when threads race, and the returned reference
  // stays valid between calls.
  static const OrderModel order = makeSample();
  return order;
}

}  // namespace quorvel
