// The counter queue's columns and how a ticket reads.
#include "features/takeout/models/takeout_queue.h"
#include "core/sales_domain/takeout_ticket.h"

#include "core/format/money_format.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Local wall-clock time on 8 March 2025.
Instant at(int hour, int minute, int day = 8) {
  return Instant::fromQDateTime(QDateTime(QDate(2025, 3, day), QTime(hour, minute)));
}

// Makes a paid pickup ticket that belongs in the queue, so each test changes only the detail it is
// about. The default day matches the default of at(); a ticket from another day has to pass both.
OrderModel ticket(const std::string& id, std::optional<Fulfilment> fulfilment, Instant placed,
                  std::string day = "2025-03-08") {
  OrderModel order;
  order.id = id;
  order.tableId = "takeout";
  order.takeoutType = TakeoutType::pickup;
  order.status = OrderStatus::paid;
  order.fulfilment = fulfilment;
  order.createdAt = placed;
  order.submittedAt = placed;
  order.shiftId = day;
  return order;
}

std::vector<std::string> idsOf(const std::vector<OrderModel>& orders) {
  std::vector<std::string> ids;
  for (const auto& order : orders) ids.push_back(order.id);
  return ids;
}

TEST(TakeoutQueue, PutsEachLiveTicketInItsColumnInOrder) {
  std::vector<OrderModel> orders;
  // The later ticket goes in first, so the expected order cannot come from the order of insertion.
  orders.push_back(ticket("placed_late", Fulfilment::placed, at(18, 30)));
  orders.push_back(ticket("placed_early", Fulfilment::placed, at(18, 5)));
  orders.push_back(ticket("placed_yesterday", Fulfilment::placed, at(21, 0, 7), "2025-03-07"));
  // Placed before ready_second but ready after it, 18:40 against 18:20, which shows that the
  // column follows the ready time and not the placing time.
  auto readyFirst = ticket("ready_first", Fulfilment::ready, at(17, 0));
  readyFirst.readyAt = at(18, 40);
  auto readySecond = ticket("ready_second", Fulfilment::ready, at(18, 0));
  readySecond.readyAt = at(18, 20);
  orders.push_back(readyFirst);
  orders.push_back(readySecond);
  // With no ready time the ticket sorts by when it was placed, 18:10, and so comes ahead of 18:20
  // and 18:40.
  orders.push_back(ticket("ready_no_time", Fulfilment::ready, at(18, 10)));
  auto collectedEarly = ticket("collected_early", Fulfilment::collected, at(12, 0));
  collectedEarly.collectedAt = at(12, 30);
  auto collectedLate = ticket("collected_late", Fulfilment::collected, at(13, 0));
  collectedLate.collectedAt = at(19, 0);
  orders.push_back(collectedEarly);
  orders.push_back(collectedLate);
  orders.push_back(ticket("collected_yesterday", Fulfilment::collected, at(20, 0, 7), "2025-03-07"));
  // This ticket and the next two each break one condition: a cancelled status, no takeout type,
  // and no fulfilment stage. None of them may appear in a column.
  auto voided = ticket("voided", Fulfilment::placed, at(18, 0));
  voided.status = OrderStatus::cancelled;
  orders.push_back(voided);
  auto dineIn = ticket("dine_in", Fulfilment::placed, at(18, 0));
  dineIn.takeoutType.reset();
  dineIn.tableId = "table_1";
  orders.push_back(dineIn);
  orders.push_back(ticket("no_stage", std::nullopt, at(18, 0)));

  const TakeoutQueue queue = buildTakeoutQueue(orders, std::string("2025-03-08"));
  // Yesterday's ticket is still waiting, so it stays and leads as the oldest. Only the collected
  // column is limited to the open day, and it runs newest first, 19:00 before 12:30.
  EXPECT_EQ(idsOf(queue.placed), (std::vector<std::string>{"placed_yesterday", "placed_early", "placed_late"}));
  EXPECT_EQ(idsOf(queue.ready), (std::vector<std::string>{"ready_no_time", "ready_second", "ready_first"}));
  EXPECT_EQ(idsOf(queue.collected), (std::vector<std::string>{"collected_late", "collected_early"}));

  // With no open day nothing counts as collected today.
  const TakeoutQueue closed = buildTakeoutQueue(orders, std::nullopt);
  EXPECT_TRUE(closed.collected.empty());
  // The placed column does not depend on the open day, so the same three tickets remain.
  EXPECT_EQ(closed.placed.size(), 3u);
}

TEST(TakeoutTicket, NamesTheTicketAndSaysItsItemsAndTime) {
  struct Case {
    const char* what;
    std::optional<std::string> customer;
    std::vector<std::int64_t> quantities;
    std::optional<Fulfilment> stage;
    bool readyTime, collectedTime, cancelled;
    QString name, summary;
  };
  // Every ticket is placed at 18:05. The count adds up quantities, so {1, 2} reads as 3 items. The
  // time shown is that of the current stage, falling back to the placing time when the ready time
  // is absent or the ticket is cancelled. A name of only whitespace counts as none, and the ticket
  // is then named by its time.
  const Case cases[] = {
      {"no name", std::nullopt, {1}, Fulfilment::placed, false, false, false, "Ticket 6:05 PM", "1 item \u00B7 placed 6:05 PM"},
      {"blank name", "  \t ", {1, 2}, Fulfilment::placed, false, false, false, "Ticket 6:05 PM",
       "3 items \u00B7 placed 6:05 PM"},
      {"named, ready", "  Ada Lovelace ", {2}, Fulfilment::ready, true, false, false, "Ada Lovelace",
       "2 items \u00B7 ready 6:20 PM"},
      {"ready without a time", "Bo", {1}, Fulfilment::ready, false, false, false, "Bo", "1 item \u00B7 placed 6:05 PM"},
      {"collected", "Bo", {1}, Fulfilment::collected, true, true, false, "Bo", "1 item \u00B7 collected 6:45 PM"},
      {"voided while ready", "Bo", {1}, Fulfilment::ready, true, false, true, "Bo", "1 item \u00B7 placed 6:05 PM"},
  };
  for (const Case& c : cases) {
    OrderModel order = ticket("t", c.stage, at(18, 5));
    order.customerName = c.customer;
    for (const auto quantity : c.quantities) {
      OrderItemModel item;
      item.name = "Chips";
      item.quantity = quantity;
      order.items.push_back(item);
    }
    if (c.readyTime) order.readyAt = at(18, 20);
    if (c.collectedTime) order.collectedAt = at(18, 45);
    if (c.cancelled) order.status = OrderStatus::cancelled;
    EXPECT_EQ(takeoutTicketName(order), c.name) << c.what;
    EXPECT_EQ(takeoutTicketSummary(order), c.summary) << c.what;
  }
}

TEST(OrderLineDetails, ListsOptionsWithTheirPriceAndTheTrimmedNote) {
  OrderItemModel line;
  line.name = "Burger";
  auto option = [](const std::string& name, double delta) {
    SelectedOptionModel o;
    o.optionName = name;
    o.priceDelta = delta;
    return o;
  };
  // A price is shown only if it comes to at least a penny either way: 0.001 rounds to nothing, so
  // Tiny reads like Pickles, which costs 0.
  line.selectedOptions = {option("Large", 1), option("No cheese", -0.5), option("Pickles", 0), option("Tiny", 0.001)};
  line.note = "  <b>well done</b> ";
  // The second argument asks for a plus sign on increases, giving +£1.00; a reduction carries its
  // own minus.
  const MoneyFormatter money = [](double amount, bool plus) { return formatMoney(amount, "£", plus); };
  const OrderLineDetails details = orderLineDetails(line, money);
  EXPECT_EQ(details.options, (QStringList{"+ Large  (+£1.00)", "+ No cheese  (-£0.50)", "+ Pickles", "+ Tiny"}));
  EXPECT_EQ(details.note, "Note: <b>well done</b>") << "kept as plain text";
  line.selectedOptions.clear();
  // A note of only spaces trims to nothing, so with the options cleared too the details count as
  // empty.
  line.note = "   ";
  EXPECT_TRUE(orderLineDetails(line, money).empty());
}

}  // namespace
}  // namespace quorvel
