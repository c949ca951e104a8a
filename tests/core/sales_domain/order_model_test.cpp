/*
 * Checks the order model's stored text, its reader, its money sums, its copying, its print claims
 * and the texts derived from it. Except for the line price test, the tests start from a fixture
 * order; those about storage turn it into a map with toMap, often edit one part, and give it to
 * OrderModel::fromMap. Two kinds of reader failure are kept apart: StoredFormatException, checked
 * with its exact message, and StoredTypeException, checked by type alone. Table-driven tests
 * rebuild or copy the order for each case, so cases do not depend on their order.
 */
#include "core/sales_domain/order_model.h"
#include "order_fixtures.h"
#include "throws_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quorvel;
using namespace std::chrono_literals;
using quorvel::testing::at;
using quorvel::testing::fullTakeoutOrder;
using quorvel::testing::plainTableOrder;

// Comparing the dumped text rather than the map also fixes the order of the keys and the form of
// the numbers: a price delta set as 0 is stored as 0.0 and cash of 40 as 40.0, while quantities
// and counts stay integers.
TEST(OrderModel, StoredBodyOfAFullOrderIsExact) {
  EXPECT_EQ(fullTakeoutOrder().toMap().dump(),
            R"({"id":"order_1714588205123456","tableId":"takeout","sessionId":"","items":[)"
            R"({"id":"order_item_1714588200000001","menuItemId":"dish_burger","name":"Burger","category":"Mains",)"
            R"("quantity":2,"basePrice":9.5,"selectedOptions":[)"
            R"({"groupId":"size","groupName":"Size","optionId":"large","optionName":"Large","priceDelta":1.0},)"
            R"({"groupId":"extra","groupName":"Extras","optionId":"no_onion","optionName":"No onion","priceDelta":0.0}],)"
            R"("note":"well done"},)"
            R"({"id":"order_item_1714588200000002","menuItemId":"dish_chips","name":"Chips","category":"Sides",)"
            R"("quantity":1,"basePrice":3.0,"selectedOptions":[],"note":""}],)"
            R"("note":"ring the bell","status":"paid","createdAt":"2024-05-01T18:30:00.000001Z",)"
            R"("submittedAt":"2024-05-01T18:30:05.123456Z","tableName":"Takeout","tableLocation":"",)"
            R"("printStatus":"printed","printRequestedAt":"2024-05-01T18:30:05.123456Z",)"
            R"("printingStartedAt":"2024-05-01T18:30:06.000000Z","printedAt":"2024-05-01T18:30:07.500000Z",)"
            R"("printClaimedByDeviceId":"device_a","printCompletedByDeviceId":"device_a","printError":"paper low",)"
            R"("printCopiesDone":2,"takeoutType":"delivery","customerName":"Ada","deliveryAddress":"1 High Street",)"
            R"("placeId":"place_9","customerPhone":"0123","sessionBillId":"bill_x","discountPercent":10.0,)"
            R"("deliveryFee":2.5,"bagCount":2,"bagFee":0.2,"taxRate":0.2,"createdByUid":"uid_1",)"
            R"("createdByName":"Sam","paidByUid":"uid_1","paidByName":"Sam","voidedByUid":"uid_2",)"
            R"("voidedByName":"Kim","voidReason":"none","voidedAt":"2024-05-01T19:00:00.000000Z",)"
            R"("shiftId":"2024-05-01","fulfilment":"collected","readyAt":"2024-05-01T18:45:00.000000Z",)"
            R"("collectedAt":"2024-05-01T18:50:00.000000Z","paymentMethod":"cash","cashReceived":40.0})");
}

// An unset optional is normally written as null, so its key is still present. The two exceptions
// have no key at all: placeId would stand between deliveryAddress and customerPhone, and
// cashReceived after paymentMethod. Amounts and counts that were not set are written as zeros, not
// as null.
TEST(OrderModel, EmptyOptionalsAreNullExceptPlaceIdAndCashReceivedWhichAreLeftOut) {
  EXPECT_EQ(plainTableOrder().toMap().dump(),
            R"({"id":"order_1","tableId":"table_4","sessionId":"session_1","items":[)"
            R"({"id":"order_item_1","menuItemId":"dish_soup","name":"Soup","category":"Starters","quantity":1,)"
            R"("basePrice":4.5,"selectedOptions":[],"note":""}],"note":"","status":"submitted",)"
            R"("createdAt":"2024-05-01T12:00:00.000000Z","submittedAt":"2024-05-01T12:00:01.000000Z",)"
            R"("tableName":"T4","tableLocation":"Garden","printStatus":"pending","printRequestedAt":null,)"
            R"("printingStartedAt":null,"printedAt":null,"printClaimedByDeviceId":null,)"
            R"("printCompletedByDeviceId":null,"printError":null,"printCopiesDone":0,"takeoutType":null,)"
            R"("customerName":null,"deliveryAddress":null,"customerPhone":null,"sessionBillId":null,)"
            R"("discountPercent":0.0,"deliveryFee":0.0,"bagCount":0,"bagFee":0.0,"taxRate":0.0,)"
            R"("createdByUid":null,"createdByName":null,"paidByUid":null,"paidByName":null,"voidedByUid":null,)"
            R"("voidedByName":null,"voidReason":null,"voidedAt":null,"shiftId":"2024-05-01","fulfilment":null,)"
            R"("readyAt":null,"collectedAt":null,"paymentMethod":null})");
}

TEST(OrderModel, StoredBodyReadsBackEqual) {
  for (const OrderModel& order : {fullTakeoutOrder(), plainTableOrder()}) {
    const StoredMap body = order.toMap();
    // Reads the map straight from memory first, so a failure here lies in toMap or fromMap and not
    // in the text form.
    EXPECT_EQ(OrderModel::fromMap(body), order);
    // Through text, as the sales file keeps it.
    EXPECT_EQ(OrderModel::fromMap(StoredMap::parse(body.dump())), order);
  }
  StoredMap body = plainTableOrder().toMap();
  body["discountPercent"] = 10;  // an integer where a decimal was written still reads
  EXPECT_EQ(OrderModel::fromMap(body).discountPercent, 10.0);
  // A dine-in order may carry a payment method or fulfilment; both read as stored.
  body["paymentMethod"] = "card";
  body["fulfilment"] = "ready";
  EXPECT_EQ(OrderModel::fromMap(body).fulfilment, Fulfilment::ready);
}

TEST(OrderModel, ReaderRefusals) {
  using Edit = std::function<void(StoredMap&)>;
  // The edit runs after this lambda has returned, so key and value are captured by copy; a
  // reference to these parameters would dangle by then.
  const auto set = [](const char* key, StoredMap value) -> Edit {
    return [=](StoredMap& body) { body[key] = value; };
  };
  const auto erase = [](const char* key) -> Edit { return [=](StoredMap& body) { body.erase(key); }; };
  // Applies both edits to the same body, for a refusal that shows only when two fields change
  // together or that proves which check comes first.
  const auto both = [](Edit a, Edit b) -> Edit { return [=](StoredMap& body) { a(body); b(body); }; };
  // Edits a field of the first order line instead of the order itself.
  const auto line = [](const char* key, StoredMap value) -> Edit {
    return [=](StoredMap& body) { body["items"][0][key] = value; };
  };
  // Each edit spoils a body that reads well before it, and the message must match in full. The
  // case with both items and status wrong expects "missing items", which fixes that the lines are
  // checked before the status. A required field of the wrong kind counts as missing, and so do a
  // count stored as 1.0, a fee that is not a number and a fee as large as 1e12.
  const struct {
    Edit edit;
    const char* message;
  } cases[] = {
      {erase("items"), "missing items"},
      {both(set("items", StoredMap::object()), set("status", "draft")), "missing items"},
      {set("status", "draft"), "a stored order is never a draft"},
      {set("status", "open"), "unknown status"},
      {erase("status"), "missing status"},
      {set("takeoutType", "drone"), "unknown takeoutType"},
      {set("fulfilment", nullptr), "a takeout ticket with no fulfilment"},
      {set("paymentMethod", nullptr), "a takeout ticket with no payment method"},
      {set("status", "submitted"), "status: a takeout ticket is paid or cancelled, never submitted"},
      {set("id", " "), "blank id"},
      {set("tableId", nullptr), "missing tableId"},
      {line("quantity", "2"), "missing quantity"},
      {line("selectedOptions", nullptr), "missing selectedOptions"},
      {[](StoredMap& b) { b["items"][0]["selectedOptions"][0]["priceDelta"] = "1"; }, "missing priceDelta"},
      {set("createdAt", "2024-05-01T18:30:05"), "createdAt is not a UTC time"},
      {set("submittedAt", nullptr), "missing submittedAt"},
      {set("printStatus", "jammed"), "unknown printStatus"},
      {set("printedAt", 5), "printedAt is not a UTC time"},
      {set("printCopiesDone", 1.0), "missing printCopiesDone"},
      {set("bagCount", 2.0), "missing bagCount"},
      {set("deliveryFee", std::nan("")), "missing deliveryFee"},
      {set("bagFee", 1e12), "missing bagFee"},
      {both(set("status", "cancelled"), set("voidReason", "   ")), "blank voidReason"},
      {both(set("status", "cancelled"), erase("voidedAt")), "missing voidedAt"},
      {set("shiftId", nullptr), "missing shiftId"},
      {set("readyAt", "soon"), "readyAt is not a UTC time"},
      {set("cashReceived", 0), "cashReceived is not an amount"},
      {set("paymentMethod", "card"), "cashReceived on a payment not in cash"},
  };
  for (const auto& c : cases) {
    // A fresh body for each case, so that an edit cannot leak into the next one.
    StoredMap body = fullTakeoutOrder().toMap();
    c.edit(body);
    // Set before the call so that a failure inside the helper prints the edited body.
    SCOPED_TRACE(body.dump());
    expectThrowsMessage<StoredFormatException>([&] { OrderModel::fromMap(body); }, c.message);
  }
}

// Here the value is present but of a kind that cannot be used: a number or boolean in an optional
// text, or a list element that is not a map. These throw StoredTypeException, unlike a required
// field of the wrong kind, which the refusals above report as missing.
TEST(OrderModel, ValuesOfTheWrongKindAreTypeErrors) {
  const auto refuse = [](std::function<void(StoredMap&)> edit) {
    StoredMap body = fullTakeoutOrder().toMap();
    edit(body);
    EXPECT_THROW(OrderModel::fromMap(body), StoredTypeException) << body.dump();
  };
  refuse([](StoredMap& b) { b["customerName"] = 5; });
  refuse([](StoredMap& b) { b["voidReason"] = false; });
  // Replaces a whole order line with text; the list itself is still a list, so this is not
  // "missing items".
  refuse([](StoredMap& b) { b["items"][0] = "Burger"; });
  refuse([](StoredMap& b) { b["items"][1]["selectedOptions"].push_back(3); });
}

TEST(OrderModel, Totals) {
  const OrderModel order = fullTakeoutOrder();
  // Base price 9.50 plus 1.00 for the large size and 0 for no onion gives 1050 pence; two of them
  // make 2100.
  EXPECT_EQ(order.items[0].unitPricePence(), 1050);
  EXPECT_EQ(order.items[0].totalPricePence(), 2100);
  // 2100 for the burgers and 300 for the chips make 2400 pence, before discount, tax and fees.
  EXPECT_EQ(order.total(), 24.0);
  // Counts quantities, not lines: two burgers and one chips.
  EXPECT_EQ(order.totalItems(), 3);
  // Ten percent off 2400 is 240, leaving 2160. Tax at 0.2 on that is 432, so it is taken after the
  // discount and without the fees. Then 2160 + 432 + 250 delivery + 20 bag fee = 2862. The bag fee
  // is added once as it stands and is not multiplied by the bag count of 2.
  const ChargeBreakdown own = order.chargesWithTaxRate(order.taxRate);
  EXPECT_EQ(own.discountPence, 240);
  EXPECT_EQ(own.taxPence, 432);
  EXPECT_EQ(own.totalPence(), 2862);
  EXPECT_EQ(order.grandTotal(), 28.62);
  EXPECT_EQ(order.discountAmount(), 2.4);
  // A takeout ticket keeps its own rate; a dine-in order is shown at today's rate.
  EXPECT_EQ(order.chargesFor(0.1).taxPence, 432);
  OrderModel dineIn = plainTableOrder();
  // Dine-in tax follows the rate passed in: 450 pence at 0.2 is 90.
  EXPECT_EQ(dineIn.chargesFor(0.2).taxPence, 90);
  // The order's own tax rate is still zero, so its grand total is just the soup; chargesFor did
  // not store the rate it was given.
  EXPECT_EQ(dineIn.grandTotal(), 4.5);
}

TEST(OrderModel, LinePricesNeverGoBelowZero) {
  const auto priced = [](double delta) {
    SelectedOptionModel option;
    option.priceDelta = delta;
    return option;
  };
  // 1.00 less 1.50 would be minus 50 pence, and the price stops at 0.
  EXPECT_EQ(OrderItemModel::unitPencePriceFor({priced(-1.5)}, 1.0), 0);
  // A negative delta still counts in full while the sum stays above zero: 3.00 + 0.25 - 0.50 =
  // 2.75. The floor applies to the sum, not to each option.
  EXPECT_EQ(OrderItemModel::unitPriceFor({priced(0.25), priced(-0.5)}, 3.0), 2.75);
  OrderItemModel item;
  item.quantity = 1'000'000;
  item.basePrice = 9e9;
  // A price of 9e9 is 9e11 pence, and a million of them 9e17. A 64-bit integer could still hold
  // that, yet the call has to throw instead of returning such a total.
  EXPECT_THROW(item.totalPricePence(), ArgumentError);
  EXPECT_EQ(item.copyWith(4).quantity, 4);
}

// In the argument of copyWith an empty optional means "leave as it is", whether it is spelled out
// or not mentioned. So copyWith cannot clear a field; code that needs that must reset the field on
// the order itself.
TEST(OrderModel, CopyWithSetsButNeverClears) {
  const OrderModel order = fullTakeoutOrder();
  const OrderModel same = order.copyWith({.note = std::nullopt, .printError = std::nullopt});
  EXPECT_EQ(same, order);
  const OrderModel changed = order.copyWith({.note = "", .status = OrderStatus::cancelled, .printError = "jam", .cashReceived = 50});
  // An empty string is a value, not an absent one, so it does replace the note.
  EXPECT_EQ(changed.note, "");
  EXPECT_EQ(changed.status, OrderStatus::cancelled);
  EXPECT_EQ(changed.printError, "jam");
  EXPECT_EQ(changed.cashReceived, 50.0);
  EXPECT_EQ(changed.id, order.id);
  // Changing the status to cancelled does not stamp a void time; the copy keeps the one the order
  // already had.
  EXPECT_EQ(changed.voidedAt, order.voidedAt);
}

// Copies share their lines until one of them changes its own: a change through any copy must
// never show in another (the live lists hand the same orders to every screen).
TEST(OrderModel, CopiesShareLinesButChangesStayWithTheirOwnCopy) {
  const OrderModel original = fullTakeoutOrder();
  // The changes reach the lines by different routes: editing through edit(), adding or clearing on
  // the list itself, and assigning a whole new order. Each route has to part from the shared lines
  // before it writes.
  const struct {
    const char* name;
    std::function<void(OrderModel&)> change;
  } cases[] = {
      {"a line edited", [](OrderModel& o) { o.items.edit()[0].quantity = 9; }},
      {"an option added", [](OrderModel& o) { o.items.edit()[1].selectedOptions.push_back({.optionName = "Salt"}); }},
      {"a line added", [](OrderModel& o) { o.items.push_back({.id = "order_item_3", .name = "Tea", .quantity = 1}); }},
      {"the lines cleared", [](OrderModel& o) { o.items.clear(); }},
      {"the lines replaced", [](OrderModel& o) { o = o.copyWith({.items = std::vector<OrderItemModel>{}}); }},
  };
  for (const auto& c : cases) {
    OrderModel copy = original;
    // A second copy, taken from the one about to change, covers lines shared by more than two
    // orders.
    const OrderModel untouched = copy;
    c.change(copy);
    // Proves that the change took effect; without it the checks below would also pass for an edit
    // that did nothing.
    EXPECT_NE(copy.items, original.items) << c.name;
    // Compared with a newly built order, because a leaked change could alter the original and its
    // copies alike and leave them equal to each other.
    EXPECT_EQ(original, fullTakeoutOrder()) << c.name;
    EXPECT_EQ(untouched, fullTakeoutOrder()) << c.name;
    EXPECT_EQ(OrderModel::fromMap(original.toMap()), original) << c.name;
  }
}

// A pending order can be claimed unless it is cancelled. A printing order can be claimed when it
// has no start time and no error, or when its start is more than the timeout ago. Printed and
// failed orders cannot be claimed here. The limit is exclusive: with a start at 12:00:00 and 60
// seconds allowed, the claim still holds at 12:01:00 and lapses one microsecond later.
TEST(OrderModel, PrintClaims) {
  const Instant start = at("2024-05-01T12:00:00.000000Z");
  const auto timeout = 60s;
  const struct {
    const char* name;
    OrderStatus status;
    OrderPrintStatus print;
    std::optional<Instant> startedAt;
    // An error on a printing order blocks the claim even with no start time, where the same order
    // without the error could be claimed.
    std::optional<std::string> error;
    Instant now;
    bool claimable;
  } cases[] = {
      {"pending", OrderStatus::submitted, OrderPrintStatus::pending, std::nullopt, std::nullopt, start, true},
      {"voided pending", OrderStatus::cancelled, OrderPrintStatus::pending, std::nullopt, std::nullopt, start, false},
      {"printing, no start", OrderStatus::submitted, OrderPrintStatus::printing, std::nullopt, std::nullopt, start, true},
      {"printing, fresh claim", OrderStatus::submitted, OrderPrintStatus::printing, start, std::nullopt, start.plus(60s), false},
      {"printing, lapsed claim", OrderStatus::submitted, OrderPrintStatus::printing, start, std::nullopt, start.plus(60s + 1us), true},
      {"printing with an error", OrderStatus::submitted, OrderPrintStatus::printing, std::nullopt, "held", start, false},
      {"printed", OrderStatus::paid, OrderPrintStatus::printed, std::nullopt, std::nullopt, start, false},
      {"failed", OrderStatus::paid, OrderPrintStatus::failed, std::nullopt, std::nullopt, start, false},
  };
  for (const auto& c : cases) {
    OrderModel order = plainTableOrder();
    order.status = c.status;
    order.printStatus = c.print;
    order.printingStartedAt = c.startedAt;
    order.printError = c.error;
    EXPECT_EQ(order.isPrintClaimable(c.now, timeout), c.claimable) << c.name;
  }
  OrderModel printing = plainTableOrder();
  printing.printStatus = OrderPrintStatus::printing;
  printing.printingStartedAt = start;
  // The expiry is the last instant at which the claim still holds, which fits the case above where
  // exactly 60 seconds is not yet lapsed.
  EXPECT_EQ(printing.printClaimExpiresAt(timeout), start.plus(60s));
  printing.status = OrderStatus::cancelled;
  // A cancelled order has no claim to expire, although its print status and start time are still
  // set.
  EXPECT_EQ(printing.printClaimExpiresAt(timeout), std::nullopt);
}

TEST(OrderModel, DerivedTexts) {
  OrderModel order = plainTableOrder();
  // A submitted order has no void summary at all; an empty optional, not an empty text.
  EXPECT_EQ(order.voidSummary(), std::nullopt);
  // The time falls back step by step: printedAt when set, otherwise submittedAt, otherwise
  // createdAt. The lines below set and clear the fields to reach each step.
  EXPECT_EQ(order.printActivityAt(), *order.submittedAt);
  order.printedAt = at("2024-05-01T13:00:00.000000Z");
  EXPECT_EQ(order.printActivityAt(), *order.printedAt);
  order.submittedAt.reset();
  order.printedAt.reset();
  EXPECT_EQ(order.printActivityAt(), order.createdAt);

  order.status = OrderStatus::cancelled;
  // Name and reason are trimmed, and a blank one is dropped along with its joining words: a name
  // of two spaces with " wrong dish " gives the reason alone, with no "by". With neither, the
  // plain word remains, since the order is cancelled.
  const struct {
    std::optional<std::string> name, reason;
    const char* summary;
  } voids[] = {
      {std::nullopt, std::nullopt, "Voided"},
      {" Kim ", std::nullopt, "Voided by Kim"},
      {"  ", " wrong dish ", "Voided \u00B7 wrong dish"},
      {"Kim", "wrong dish", "Voided by Kim \u00B7 wrong dish"},
  };
  for (const auto& v : voids) {
    order.voidedByName = v.name;
    order.voidReason = v.reason;
    EXPECT_EQ(order.voidSummary(), v.summary);
  }

  OrderModel ticket = fullTakeoutOrder();
  EXPECT_EQ(ticket.effectiveFulfilment(), Fulfilment::collected);
  ticket.status = OrderStatus::cancelled;
  // Cancelling hides the fulfilment without clearing the stored field.
  EXPECT_EQ(ticket.effectiveFulfilment(), std::nullopt);
  // A dine-in order may hold a fulfilment, but it has no effect: the effective one is empty even
  // with ready stored.
  EXPECT_EQ(plainTableOrder().copyWith({.fulfilment = Fulfilment::ready}).effectiveFulfilment(), std::nullopt);
}
