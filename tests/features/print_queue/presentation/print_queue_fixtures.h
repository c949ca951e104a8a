/*
 * Builds the same settings and six orders on every run, with each print status used here appearing
 * at least once. Each order is submitted and asked to print at kQueueNoon plus its own number of
 * minutes, so its place in time is known. A helper fills in the common parts, and the lines after
 * a push change that order through jobs.back(), so they must stay right behind their push.
 */
#pragma once

// A print queue with a ticket in every state, for the queue screen's tests.

#include "core/data/business/business_settings.h"
#include "features/printing/services/auto_print_service.h"
#include "support/order_fixtures.h"

#include <vector>

namespace quorvel::testing {

// 2026-01-02 12:00 UTC.
inline const Instant kQueueNoon = Instant::fromMicrosSinceEpoch(1'767'355'200'000'000);

inline BusinessSettings queueSettings() {
  BusinessSettings settings;
  settings.countryCode = "GB";
  settings.countryName = "United Kingdom";
  settings.currencyCode = "GBP";
  settings.currencySymbol = "£";
  settings.taxRate = 0.2;
  return settings;
}

// Oldest first, as the sales file would not give them: the screen sorts them itself.
inline std::vector<OrderModel> queueInEveryState() {
  using std::chrono::minutes;
  auto ticket = [](const char* id, const char* table, int minute, OrderPrintStatus status) {
    OrderModel order = submittedTableOrder(id, table, kQueueNoon.plus(minutes(minute)), "u1", "Sam",
                                           {OrderLine{"Tomato Soup", "Starters", 2, 4.5}, OrderLine{"Lemonade", "Drinks", 1, 2.75}});
    order.printStatus = status;
    order.printRequestedAt = kQueueNoon.plus(minutes(minute));
    return order;
  };
  std::vector<OrderModel> jobs;
  jobs.push_back(ticket("order_1767355200000001", "Window 4", 1, OrderPrintStatus::printed));
  jobs.back().printCompletedByDeviceId = "manual_override";
  jobs.back().printedAt = kQueueNoon.plus(minutes(1));
  jobs.push_back(ticket("order_2", "", 2, OrderPrintStatus::failed));
  jobs.back().printError = "Couldn't connect to the printer. Check that it is on and connected.";
  jobs.push_back(ticket("order_3", "Patio 2", 3, OrderPrintStatus::printing));
  jobs.back().printingStartedAt = kQueueNoon.plus(minutes(3));
  // This text is what sets order_3 apart from order_4, as both have the status printing.
  jobs.back().printError = kHeldPrintText;
  // The tags are part of the name. A screen that read it as rich text would show a bold 1 instead
  // of them.
  jobs.push_back(ticket("order_4", "Bar <b>1</b>", 4, OrderPrintStatus::printing));
  jobs.back().printingStartedAt = kQueueNoon.plus(minutes(4));
  jobs.push_back(ticket("order_5", "Window 5", 5, OrderPrintStatus::pending));
  jobs.push_back(ticket("order_6", "Window 6", 6, OrderPrintStatus::cancelled));
  jobs.back().status = OrderStatus::cancelled;
  jobs.back().voidedByName = "Sam";
  jobs.back().voidReason = "Sent back";
  jobs.back().voidedAt = kQueueNoon.plus(minutes(7));
  return jobs;
}

}  // namespace quorvel::testing
