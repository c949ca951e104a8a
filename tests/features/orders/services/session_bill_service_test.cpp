/*
 * Checks how a visit's orders become a bill and how that bill is settled. The service keeps the
 * billable orders, merges their items into lines, works out discount, tax and total, and hands
 * bill, orders and day to the repository; settling adds the payment and the closed visit. The fake
 * repository keeps what it received, so tests can compare that with what the service returned. The
 * fixture's service reads member and uid through lambdas, so a test can change them between calls.
 */
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "features/orders/services/session_bill_service.h"
#include "support/member_fixtures.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// An in-memory stand-in for the sales file: records what the service asked for.
class FakeBillRepository : public BillRepository {
 public:
  // markBillPaidAndClose fills this by position, so the fields have to keep the order of the list
  // there.
  struct PaidCall {
    std::optional<std::string> actorName;
    SessionBillModel bill;
    std::vector<std::string> orderIds;
    std::optional<std::int64_t> cashReceivedPence;
    PaymentMethod method;
    TableSessionModel closedVisit;
    std::string dayId;
    std::optional<std::string> actorUid;
  };
  // This list and the two below grow together: the same index in each belongs to the same
  // createOrUpdateBill call.
  std::vector<SessionBillModel> storedBills;
  std::vector<std::vector<std::string>> linkedOrderIds;
  std::vector<std::string> dayIds;
  std::vector<PaidCall> paidCalls;

  QCoro::Task<void> createOrUpdateBill(SessionBillModel bill, std::vector<OrderModel> orders, std::string dayId) override {
    // The parsed bill is dropped; the point is that a body fromMap throws on would end the call
    // before anything is recorded.
    SessionBillModel::fromMap(bill.toMap());  // the sales file reads the body back first
    storedBills.push_back(bill);
    std::vector<std::string> ids;
    for (const OrderModel& order : orders) ids.push_back(order.id);
    linkedOrderIds.push_back(ids);
    dayIds.push_back(dayId);
    co_return;
  }

  QCoro::Task<SessionBillModel> markBillPaidAndClose(std::optional<std::string> actorName, SessionBillModel bill,
                                                     std::vector<OrderModel> billableOrders,
                                                     std::optional<std::int64_t> cashReceivedPence, PaymentMethod method,
                                                     TableSessionModel closedVisit, std::string dayId,
                                                     std::optional<std::string> actorUid) override {
    std::vector<std::string> ids;
    for (const OrderModel& order : billableOrders) ids.push_back(order.id);
    paidCalls.push_back({actorName, bill, ids, cashReceivedPence, method, closedVisit, dayId, actorUid});
    // The changes go on a copy, so paidCalls keeps the bill as the service passed it, before it
    // was marked paid.
    SessionBillModel paid = bill;
    paid.settlementStatus = SessionBillSettlementStatus::paid;
    paid.paymentMethod = method;
    paid.paidByName = actorName;
    // Pence become pounds, 1000 to 10.0. With no cash given the field stays untouched.
    if (cashReceivedPence) paid.cashReceived = double(*cashReceivedPence) / 100.0;
    // Going through the map returns the bill as it would be read back, so a field that toMap
    // leaves out would be lost here too.
    co_return SessionBillModel::fromMap(paid.toMap());
  }
};

OrderItemModel line(const char* name, double price, std::int64_t quantity, const char* note = "",
                    std::vector<const char*> options = {}) {
  OrderItemModel item;
  item.id = std::string("item_") + name;
  // Both ids are built from the name as written, so " Soup" and "Soup" have different dish ids.
  // They still have to merge into one line, which shows that merging doesn't go by dish id.
  item.menuItemId = std::string("dish_") + name;
  item.name = name;
  item.category = "Food";
  item.quantity = quantity;
  item.basePrice = price;
  item.note = note;
  // The option's text serves as both id and name, and all options share one group, so two lines
  // can differ in nothing but the sequence of their options.
  for (const char* option : options) {
    SelectedOptionModel picked;
    picked.groupId = "g";
    picked.groupName = "Choice";
    picked.optionId = option;
    picked.optionName = option;
    item.selectedOptions.push_back(picked);
  }
  return item;
}

// Table, visit and day match those in openVisit(), so orders and visit belong together without
// further setup.
OrderModel order(const char* id, std::vector<OrderItemModel> items, OrderStatus status = OrderStatus::submitted) {
  OrderModel o;
  o.id = id;
  o.tableId = "table_4";
  o.sessionId = "session_7";
  o.items = std::move(items);
  o.status = status;
  o.createdAt = Instant::fromMicrosSinceEpoch(1);
  o.submittedAt = o.createdAt;
  o.shiftId = "2024-05-01";
  return o;
}

// No order ids or total are set on the visit; what ends up on the bill has to come from the orders
// passed beside it. Without a final bill id the service makes one from the visit's id.
TableSessionModel openVisit(std::optional<std::string> finalBillId = std::nullopt) {
  TableSessionModel visit;
  visit.id = "session_7";
  visit.tableId = "table_4";
  visit.openedAt = Instant::fromMicrosSinceEpoch(1);
  visit.finalBillId = std::move(finalBillId);
  visit.shiftId = "2024-05-01";
  return visit;
}

BusinessSettings gbSettings() {
  BusinessSettings settings;
  settings.countryCode = "GB";
  settings.countryName = "United Kingdom";
  settings.currencyCode = "GBP";
  settings.currencySymbol = "\u00A3";
  settings.taxRate = 0.2;
  return settings;
}

struct Fixture {
  std::shared_ptr<FakeBillRepository> repository = std::make_shared<FakeBillRepository>();
  // The 10 is the member's discount limit in percent: a bill at 10 is accepted below and one at 15
  // is refused.
  MemberValue member = quorvel::testing::knownMember(false, "active", 10);
  std::optional<std::string> uid = "uid_1";
  // Two of the lambdas capture this and read uid and member when called. A copied or moved Fixture
  // would have a service still looking at the old object, so each test keeps its own in place.
  SessionBillService service{repository, [this] { return uid; }, [] { return std::optional<std::string>("Sam"); },
                             [this] { return member; }, "2024-05-01"};
  const BusinessSettings settings = gbSettings();
  const BillTable table{.tableId = "table_4", .tableLocation = "Garden", .tableName = "T4"};
};

// The refusal a task fails with, or "" when it completes. QCoro::waitFor never returns for a
// task that throws, so the task is awaited inside a coroutine that catches.
template <class T>
QCoro::Task<std::string> refusalTask(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
    co_return std::string();
  } catch (const FriendlyMessageException& e) {
    co_return std::string(e.what());
  }
}

template <class T>
std::string refusalOf(QCoro::Task<T> task) {
  return QCoro::waitFor(refusalTask(std::move(task)));
}

// Comparing dumped JSON also checks null fields and number form, so 3 in place of 3.0 would fail,
// and a mismatch prints the whole line.
std::vector<std::string> lineTexts(const std::vector<SessionBillLineItem>& lines) {
  std::vector<std::string> texts;
  for (const SessionBillLineItem& l : lines) texts.push_back(l.toMap().dump());
  return texts;
}

}  // namespace

TEST(SessionBillService, LinesMergeByNamePriceOptionsAndNote) {
  // In the case with two prices, Tea at 2.00 appears on both orders: 1 + 3 = 4, so 8.00, and it
  // keeps its place ahead of Cake. Tea at 2.50 turns up after Cake and gets a line of its own at
  // the end.
  const struct {
    const char* name;
    std::vector<OrderModel> orders;
    std::vector<std::string> lines;
  } cases[] = {
      {"same dish on two orders",
       {order("o1", {line("Chips", 3, 1)}), order("o2", {line("Chips", 3, 1)})},
       {R"({"name":"Chips","quantity":2,"unitPrice":3.0,"lineTotal":6.0,"optionsSummary":null,"note":null})"}},
      {"a note keeps lines apart; a blank note is none",
       {order("o1", {line("Chips", 3, 1, "  "), line("Chips", 3, 1, " salty ")})},
       {R"({"name":"Chips","quantity":1,"unitPrice":3.0,"lineTotal":3.0,"optionsSummary":null,"note":null})",
        R"({"name":"Chips","quantity":1,"unitPrice":3.0,"lineTotal":3.0,"optionsSummary":null,"note":"salty"})"}},
      {"names merge trimmed and keep the first name",
       {order("o1", {line(" Soup", 4.5, 1), line("Soup", 4.5, 2)})},
       {R"({"name":" Soup","quantity":3,"unitPrice":4.5,"lineTotal":13.5,"optionsSummary":null,"note":null})"}},
      {"options in another order do not merge",
       {order("o1", {line("Pizza", 9, 1, "", {"Large", "Spicy"}), line("Pizza", 9, 1, "", {"Spicy", "Large"})})},
       {R"({"name":"Pizza","quantity":1,"unitPrice":9.0,"lineTotal":9.0,"optionsSummary":"Large, Spicy","note":null})",
        R"({"name":"Pizza","quantity":1,"unitPrice":9.0,"lineTotal":9.0,"optionsSummary":"Spicy, Large","note":null})"}},
      {"another price does not merge; order of first appearance holds",
       {order("o1", {line("Tea", 2, 1), line("Cake", 3.25, 1)}), order("o2", {line("Tea", 2.5, 1), line("Tea", 2, 3)})},
       {R"({"name":"Tea","quantity":4,"unitPrice":2.0,"lineTotal":8.0,"optionsSummary":null,"note":null})",
        R"({"name":"Cake","quantity":1,"unitPrice":3.25,"lineTotal":3.25,"optionsSummary":null,"note":null})",
        R"({"name":"Tea","quantity":1,"unitPrice":2.5,"lineTotal":2.5,"optionsSummary":null,"note":null})"}},
      {"voided and draft orders add nothing",
       {order("o1", {line("Chips", 3, 1)}), order("o2", {line("Chips", 3, 5)}, OrderStatus::cancelled),
        order("o3", {line("Wine", 7, 1)}, OrderStatus::draft)},
       {R"({"name":"Chips","quantity":1,"unitPrice":3.0,"lineTotal":3.0,"optionsSummary":null,"note":null})"}},
  };
  for (const auto& c : cases) {
    // The filter runs before the merge. In the last case the cancelled order's five Chips would
    // otherwise join the first line and make it 6.
    EXPECT_EQ(lineTexts(SessionBillService::billLines(SessionBillService::billableOrders(c.orders))), c.lines) << c.name;
  }
}

TEST(SessionBillService, BuildsAndStoresTheUnpaidBill) {
  // The virtual clock stands still while the bill is built, so createdAt and closedAt can be
  // compared as exact text.
  ScopedVirtualClock clock(Instant::parseLedgerText("2024-05-01T20:00:00.000000Z"));
  Fixture f;
  const std::vector<OrderModel> orders{order("o1", {line("Chips", 3, 2)}), order("o2", {line("Fish", 11.99, 1)}),
                                       order("o3", {line("Wine", 7, 1)}, OrderStatus::cancelled)};
  // A discount of 10 is exactly the member's limit, so the limit itself still has to be allowed.
  const SessionBillModel bill = QCoro::waitFor(f.service.createOrUpdateBill(
      orders, openVisit(), f.settings, f.table, {.bagCount = 2, .bagFee = 0.3, .discountPercent = 10}));

  // Lines come to 6.00 + 11.99 = 17.99. Ten percent is 1.799, rounded to 1.80, which leaves 16.19;
  // tax at 0.2 on that is 3.238, rounded to 3.24. The bag charge of 0.30 is added once, untaxed
  // and not per bag, so the total is 16.19 + 3.24 + 0.30 = 19.73.
  EXPECT_EQ(bill.toMap().dump(),
            R"({"id":"bill_session_7","sessionId":"session_7","tableId":"table_4","tableName":"T4",)"
            R"("tableLocation":"Garden","orderIds":["o1","o2"],"items":[)"
            R"({"name":"Chips","quantity":2,"unitPrice":3.0,"lineTotal":6.0,"optionsSummary":null,"note":null},)"
            R"({"name":"Fish","quantity":1,"unitPrice":11.99,"lineTotal":11.99,"optionsSummary":null,"note":null}],)"
            R"("createdAt":"2024-05-01T20:00:00.000000Z","closedAt":"2024-05-01T20:00:00.000000Z",)"
            R"("subtotal":17.99,"taxRate":0.2,"taxAmount":3.24,"total":19.73,"settlementStatus":"unpaid",)"
            R"("currencyCode":"GBP","currencySymbol":"£","discountPercent":10.0,"discountAmount":1.8,)"
            R"("bagCount":2,"bagFee":0.3,"paymentMethod":null})");
  ASSERT_EQ(f.repository->storedBills.size(), 1u);
  EXPECT_EQ(f.repository->storedBills[0], bill);
  EXPECT_EQ(f.repository->linkedOrderIds[0], (std::vector<std::string>{"o1", "o2"}));
  EXPECT_EQ(f.repository->dayIds[0], "2024-05-01");
  // The full list goes in, cancelled Wine included, so this function has to filter by itself; it
  // also gives the sum before the discount.
  EXPECT_EQ(SessionBillService::billableSubtotal(orders), 17.99);

  // A visit that already names its final bill keeps that id; a blank one falls back.
  EXPECT_EQ(QCoro::waitFor(f.service.createOrUpdateBill(orders, openVisit(" bill_42 "), f.settings, f.table)).id, "bill_42");
  // An id of nothing but spaces counts as missing, so the id is made of "bill_" and the visit's
  // id. Building the bill again for the same visit gives the same id.
  EXPECT_EQ(QCoro::waitFor(f.service.createOrUpdateBill(orders, openVisit("  "), f.settings, f.table)).id, "bill_session_7");
  // A negative bag charge shows as 0.
  EXPECT_EQ(QCoro::waitFor(f.service.createOrUpdateBill(orders, openVisit(), f.settings, f.table, {.bagFee = -1})).bagFee, 0.0);
}

TEST(SessionBillService, RefusalsStopBeforeAnythingIsStored) {
  ScopedVirtualClock clock;
  Fixture f;
  const std::vector<OrderModel> orders{order("o1", {line("Chips", 3, 1)})};
  EXPECT_EQ(refusalOf(f.service.createOrUpdateBill(orders, openVisit(), f.settings, f.table, {.discountPercent = 15})),
            "Your discount limit is 10%. Ask a manager or the owner for more.");
  // The service made above sees this change, since it asks for the member on each call.
  f.member = MemberValue::loading();
  EXPECT_EQ(refusalOf(f.service.createOrUpdateBill(orders, openVisit(), f.settings, f.table)), "Still loading. Try again.");
  f.member = quorvel::testing::knownMember(false, "inactive");
  // Only the id is filled in, because the refusal has to come before the rest of the bill matters.
  SessionBillModel bill;
  bill.id = "bill_session_7";
  EXPECT_EQ(refusalOf(f.service.markBillPaidAndClose(bill, 2000, orders, PaymentMethod::cash, openVisit())),
            "Can't take payments: your account is not active in this restaurant. Ask the owner.");
  // Checked once at the end, so it covers all three refusals: discount over the limit, member
  // loading and member inactive.
  EXPECT_TRUE(f.repository->storedBills.empty());
  EXPECT_TRUE(f.repository->paidCalls.empty());
}

TEST(SessionBillService, SettlesAndClosesTheVisit) {
  ScopedVirtualClock clock(Instant::parseLedgerText("2024-05-01T20:00:00.000000Z"));
  Fixture f;
  const std::vector<OrderModel> orders{order("o1", {line("Chips", 3, 2)}),
                                       order("o2", {line("Wine", 7, 1)}, OrderStatus::cancelled)};
  const SessionBillModel bill = QCoro::waitFor(f.service.createOrUpdateBill(orders, openVisit(), f.settings, f.table));
  // Two minutes pass between bill and payment, so the closing time of 20:02 checked below can only
  // come from the moment of settling, not from the bill.
  clock->advance(std::chrono::minutes(2));

  // The amount is in pence. Two Chips at 3.00 with 20% tax come to 7.20, which the 1000 handed
  // over covers.
  const SessionBillModel paid = QCoro::waitFor(f.service.markBillPaidAndClose(bill, 1000, orders, PaymentMethod::cash, openVisit()));
  EXPECT_EQ(paid.settlementStatus, SessionBillSettlementStatus::paid);
  EXPECT_EQ(paid.cashReceived, 10.0);
  ASSERT_EQ(f.repository->paidCalls.size(), 1u);
  // A reference into the vector: the next settlement appends to paidCalls and may move its
  // contents, so call isn't to be used after that.
  const auto& call = f.repository->paidCalls[0];
  EXPECT_EQ(call.actorName, "Sam");
  EXPECT_EQ(call.actorUid, "uid_1");
  // The cancelled order was passed in as well; the service drops it again when settling and
  // doesn't rely on the bill's own list.
  EXPECT_EQ(call.orderIds, (std::vector<std::string>{"o1"}));
  EXPECT_EQ(call.dayId, "2024-05-01");
  EXPECT_EQ(call.closedVisit.status, TableSessionStatus::closed);
  EXPECT_EQ(call.closedVisit.closedAt->toLedgerText(), "2024-05-01T20:02:00.000000Z");
  // openVisit() came without a final bill id, so this one was put there by settling.
  EXPECT_EQ(call.closedVisit.finalBillId, "bill_session_7");

  // Nothing received (a free table, or "Exact" on 0.00) is recorded as no cash received, so the
  // paid body reads back; card payments carry none.
  QCoro::waitFor(f.service.markBillPaidAndClose(bill, 0, orders, PaymentMethod::cash, openVisit()));
  EXPECT_EQ(f.repository->paidCalls.back().cashReceivedPence, std::nullopt);
  QCoro::waitFor(f.service.markBillPaidAndClose(bill, 1000, orders, PaymentMethod::card, openVisit()));
  // 1000 pence was passed, but the payment method decides: for a card the amount is dropped, not
  // stored as cash.
  EXPECT_EQ(f.repository->paidCalls.back().cashReceivedPence, std::nullopt);
}
