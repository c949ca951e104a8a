/*
 * Builds two orders in memory for the order tests: a takeout delivery ticket paid in cash, and a
 * dine-in order whose optional fields stay unset. Both functions return by value, so a test can
 * change its order and the next call still starts from the same values. The stored texts, money
 * totals and print times expected by the order tests follow from these literals, so a value
 * changed here has to be changed in those expectations as well.
 */
#pragma once

#include "core/sales_domain/order_model.h"

namespace quorvel::testing {

// Times are given in the text form the stored body uses, with six decimals and a closing Z, so a
// fixture time can be compared with the dumped text by eye.
inline Instant at(const char* ledgerText) { return Instant::parseLedgerText(ledgerText); }

// A delivery ticket paid in cash with every field set.
inline OrderModel fullTakeoutOrder() {
  OrderModel order;
  order.id = "order_1714588205123456";
  order.tableId = "takeout";
  order.sessionId = "";
  order.items = {
      {.id = "order_item_1714588200000001",
       .menuItemId = "dish_burger",
       .name = "Burger",
       .category = "Mains",
       .quantity = 2,
       .basePrice = 9.5,
       .selectedOptions = {{.groupId = "size", .groupName = "Size", .optionId = "large", .optionName = "Large", .priceDelta = 1.0},
                           {.groupId = "extra", .groupName = "Extras", .optionId = "no_onion", .optionName = "No onion", .priceDelta = 0}},
       .note = "well done"},
      {.id = "order_item_1714588200000002",
       .menuItemId = "dish_chips",
       .name = "Chips",
       .category = "Sides",
       .quantity = 1,
       .basePrice = 3,
       .selectedOptions = {},
       .note = ""},
  };
  order.note = "ring the bell";
  order.status = OrderStatus::paid;
  // One microsecond past the second: the stored text matches only if the fraction keeps its
  // leading zeros.
  order.createdAt = at("2024-05-01T18:30:00.000001Z");
  order.submittedAt = at("2024-05-01T18:30:05.123456Z");
  order.tableName = "Takeout";
  order.tableLocation = "";
  order.printStatus = OrderPrintStatus::printed;
  order.printRequestedAt = at("2024-05-01T18:30:05.123456Z");
  order.printingStartedAt = at("2024-05-01T18:30:06.000000Z");
  order.printedAt = at("2024-05-01T18:30:07.500000Z");
  order.printClaimedByDeviceId = "device_a";
  order.printCompletedByDeviceId = "device_a";
  order.printError = "paper low";
  order.printCopiesDone = 2;
  order.takeoutType = TakeoutType::delivery;
  order.customerName = "Ada";
  order.deliveryAddress = "1 High Street";
  order.placeId = "place_9";
  order.customerPhone = "0123";
  order.sessionBillId = "bill_x";
  order.discountPercent = 10;
  order.deliveryFee = 2.5;
  order.bagCount = 2;
  order.bagFee = 0.2;
  order.taxRate = 0.2;
  order.createdByUid = "uid_1";
  order.createdByName = "Sam";
  order.paidByUid = "uid_1";
  order.paidByName = "Sam";
  // Void details are filled in although the status is paid. The round trip has to carry them
  // whatever the status, and the refusal cases that switch the status to cancelled need a complete
  // void to break.
  order.voidedByUid = "uid_2";
  order.voidedByName = "Kim";
  order.voidReason = "none";
  order.voidedAt = at("2024-05-01T19:00:00.000000Z");
  order.shiftId = "2024-05-01";
  order.fulfilment = Fulfilment::collected;
  order.readyAt = at("2024-05-01T18:45:00.000000Z");
  order.collectedAt = at("2024-05-01T18:50:00.000000Z");
  order.paymentMethod = PaymentMethod::cash;
  // Accepted by the reader because the payment method is cash; the ticket's grand total is 28.62.
  order.cashReceived = 40;
  return order;
}

// A stored dine-in order with every optional field empty.
inline OrderModel plainTableOrder() {
  OrderModel order;
  order.id = "order_1";
  order.tableId = "table_4";
  order.sessionId = "session_1";
  order.items = {{.id = "order_item_1", .menuItemId = "dish_soup", .name = "Soup", .category = "Starters",
                  .quantity = 1, .basePrice = 4.5, .selectedOptions = {}, .note = ""}};
  order.status = OrderStatus::submitted;
  order.createdAt = at("2024-05-01T12:00:00.000000Z");
  order.submittedAt = at("2024-05-01T12:00:01.000000Z");
  order.tableName = "T4";
  order.tableLocation = "Garden";
  order.printStatus = OrderPrintStatus::pending;
  order.shiftId = "2024-05-01";
  return order;
}

}  // namespace quorvel::testing
