/*
 * Follows an order from the draft, through sending, to the stored sale, the live list and the
 * kitchen ticket. The first tests call the draft functions directly, which return a changed copy;
 * the rest drive the notifier over a repository whose stores can be held and whose lists can be
 * fed by hand. Sends run as coroutines, so a test can start one, tap more dishes or close the day,
 * and only then let it finish. What a provider reads while it is built, such as member_ or
 * listsByHand, is set before start(). Changes that arrive through streams need settle() before
 * they are checked, except where the lists are fed by hand.
 */
#include "features/orders/models/order_draft.h"
#include "features/auth/services/sales_permissions.h"

#include "order_flow_test_support.h"

#include <gtest/gtest.h>

#include <regex>

namespace quorvel {
namespace {

using testing::dish;
using testing::outcomeOf;
using testing::TaskOutcome;

// Every answer belongs to the same group, size, and the id doubles as the option's name, so two
// answers differ only by id and price change.
SelectedOptionModel answer(const std::string& id, double delta) {
  return SelectedOptionModel{"size", "Size", id, id, delta};
}

// Ids and clock ids in a stored body become placeholders, so the body reads as a fixed text.
std::string withoutIds(std::string text) {
  // The patterns don't get in each other's way: order_\d+ wants a digit straight after the
  // underscore, so it leaves order_item_17 to the first one.
  text = std::regex_replace(text, std::regex(R"(order_item_\d+)"), "order_item_#");
  text = std::regex_replace(text, std::regex(R"(order_\d+)"), "order_#");
  text = std::regex_replace(text, std::regex(R"(session_\d+)"), "session_#");
  return text;
}

// ---- The draft ----

TEST(OrderDraftTest, LinesMergeOnSameDishAnswersAndTrimmedNote) {
  struct Case {
    const char* name;
    std::vector<SelectedOptionModel> secondAnswers;
    std::string secondNote;
    // Lines expected once the second dish is on the draft: 1 if it merged into the first, 2 if it
    // did not.
    std::size_t lines;
  };
  const std::vector<SelectedOptionModel> first{answer("large", 1.0), answer("extra", 0.5)};
  // In the second row 1.001 and 1.0 both round to 100 pence, so the answers count as equal. In the
  // fourth row both sides have two answers and every second answer is found among the first ones,
  // so a plain lookup would merge them; the answers have to match one for one.
  const std::vector<Case> cases{
      {"answers in another order, note with a leading space", {answer("extra", 0.5), answer("large", 1.0)}, "no ice", 1},
      {"price changes equal in pence", {answer("large", 1.001), answer("extra", 0.5)}, " no ice", 1},
      {"another note", first, "with ice", 2},
      {"an answer repeated instead of another", {answer("large", 1.0), answer("large", 1.0)}, " no ice", 2},
      {"fewer answers", {answer("large", 1.0)}, " no ice", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderModel draft = newDraftOrder("t1");
    // The first dish is the same in every case, with a leading space in its note, so a second note
    // of "no ice" matches only after trimming.
    draft = draftWithDish(draft, {"d1", "Cola", 2.0}, "Drinks", first, " no ice");
    draft = draftWithDish(draft, {"d1", "Cola", 2.0}, "Drinks", c.secondAnswers, c.secondNote);
    ASSERT_EQ(draft.items.size(), c.lines);
    // A merge adds to the quantity of the line already there, 1 + 1 = 2. Without a merge the first
    // line stays at 1.
    EXPECT_EQ(draft.items[0].quantity, c.lines == 1 ? 2 : 1);
    EXPECT_EQ(draft.items[0].note, " no ice");  // the first note stays as typed
    if (c.lines == 2) {
      EXPECT_NE(draft.items[0].id, draft.items[1].id);
    }
  }
}

TEST(OrderDraftTest, QuantitiesAndRemoval) {
  OrderModel draft = newDraftOrder("t1");
  draft = draftWithDish(draft, {"d1", "Cola", 2.0}, "Drinks", {}, "");
  draft = draftWithDish(draft, {"d2", "Chips", 3.0}, "Sides", {}, "");
  // The ids are copied out because each call below replaces the whole draft, and positions shift
  // once the cola line is gone.
  const std::string cola = draft.items[0].id;
  const std::string chips = draft.items[1].id;
  draft = draftWithMore(draft, cola);
  EXPECT_EQ(draft.items[0].quantity, 2);
  draft = draftWithLess(draft, cola);
  EXPECT_EQ(draft.items[0].quantity, 1);
  draft = draftWithLess(draft, cola);  // at 1 the line goes
  ASSERT_EQ(draft.items.size(), 1u);
  EXPECT_EQ(draft.items[0].id, chips);
  draft = draftWithout(draft, chips);
  EXPECT_TRUE(draft.items.empty());
  // Ids never repeat, however fast the taps (the virtual clock does not move here).
  testing::SalesFiles files;
  EXPECT_NE(newDraftOrder("t1").id, newDraftOrder("t1").id);
}

// What was tapped during a send is the difference between the draft as sent and the draft now.
// Cola went from 1 to 3, which leaves 2. Chips were removed, which leaves nothing and not a
// negative line. Soup is unchanged and drops out, and tea is new, so two lines remain.
TEST(OrderDraftTest, LinesAddedWhileSending) {
  OrderModel sent = newDraftOrder("t1");
  sent = draftWithDish(sent, {"d1", "Cola", 2.0}, "Drinks", {}, "");
  sent = draftWithDish(sent, {"d2", "Chips", 3.0}, "Sides", {}, "");
  sent = draftWithDish(sent, {"d3", "Soup", 4.0}, "Starters", {}, "");
  OrderModel now = draftWithMore(draftWithMore(sent, sent.items[0].id), sent.items[0].id);  // cola 3
  now = draftWithLess(now, sent.items[1].id);                                               // chips gone
  now = draftWithDish(now, {"d4", "Tea", 1.5}, "Drinks", {}, "");
  const auto added = linesAddedSince(sent, now);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].menuItemId, "d1");
  EXPECT_EQ(added[0].quantity, 2);
  // The leftover cola is a line of its own, so it needs an id other than the one already sold.
  EXPECT_NE(added[0].id, sent.items[0].id);
  EXPECT_EQ(added[1].menuItemId, "d4");
  EXPECT_TRUE(linesAddedSince(sent, sent).empty());
}

// GoogleTest builds a new fixture object for each test, so a held gate or a changed member in one
// test does not reach the next.
class OrderFlowNotifierTest : public testing::OrderFlowFixture {};

TEST_F(OrderFlowNotifierTest, ChoosingTables) {
  start();
  auto orders = flow();
  const std::string first = draft().id;
  // A blank table id is ignored altogether: no table is set and the draft keeps its id.
  orders->selectTable("  ");
  EXPECT_EQ(draft().id, first);
  EXPECT_EQ(draft().tableId, "");
  orders->selectTable("t1");  // empty draft: a new one
  EXPECT_NE(draft().id, first);
  EXPECT_EQ(draft().tableId, "t1");
  EXPECT_FALSE(orders->hasDraftForDifferentTable("t2"));  // nothing on it yet

  orders->addMenuItem(dish("d1", "Cola", 2.0), "Drinks");
  const std::string withLines = draft().id;
  EXPECT_TRUE(orders->hasDraftForDifferentTable("t2"));
  EXPECT_FALSE(orders->hasDraftForDifferentTable("t1"));
  orders->selectTable("t2");  // a draft with lines moves whole
  EXPECT_EQ(draft().id, withLines);
  EXPECT_EQ(draft().tableId, "t2");
  EXPECT_EQ(draft().items.size(), 1u);
  // Clearing gives a new id and no lines but keeps the table, so the next order for t2 can start
  // at once.
  orders->clearOrder();
  EXPECT_NE(draft().id, withLines);
  EXPECT_EQ(draft().tableId, "t2");
  EXPECT_TRUE(draft().items.empty());
}

// ---- Sending ----

TEST_F(OrderFlowNotifierTest, TableOrderIsStoredWithItsVisit) {
  start();
  auto orders = flow();
  orders->selectTable("t2");
  orders->addMenuItem(dish("d1", "Cola", 2.0), "Drinks", {answer("large", 0.5)}, "no ice");
  orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
  orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
  orders->updateOrderNote("window seat");
  // Copied before the send, because a successful send puts a new draft in its place.
  const OrderModel sent = draft();

  std::optional<OrderModel> result;
  // The lambda captures nothing and gets what it needs as parameters, which live in the coroutine
  // frame. The result goes out through a reference, and outcomeOf runs the task to its end while
  // that variable is still alive.
  ASSERT_TRUE(outcomeOf([](std::shared_ptr<OrderFlowNotifier> o, std::optional<OrderModel>& out) -> QCoro::Task<void> {
                out = co_await o->confirmCurrentOrder({});
              }(orders, result)).ok());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->id, sent.id);
  EXPECT_EQ(result->shiftId, "2025-03-08");
  // The sale is stored by now, but the live list learns of it through a stream, which needs a turn
  // of the event loop.
  settle();

  const auto stored = storedOrders();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], *result);
  // Compares the whole stored text, so a key that is added, renamed or moved shows up here. The
  // two taps on chips are one line of quantity 2. Unset fields are mostly written as null, but
  // placeId and cashReceived have no key at all when unset.
  EXPECT_EQ(withoutIds(stored[0].toMap().dump()),
            R"({"id":"order_#","tableId":"t2","sessionId":"session_#","items":[{"id":"order_item_#","menuItemId":"d1","name":"Cola","category":"Drinks","quantity":1,"basePrice":2.0,"selectedOptions":[{"groupId":"size","groupName":"Size","optionId":"large","optionName":"large","priceDelta":0.5}],"note":"no ice"},{"id":"order_item_#","menuItemId":"d2","name":"Chips","category":"Sides","quantity":2,"basePrice":3.0,"selectedOptions":[],"note":""}],"note":"window seat","status":"submitted","createdAt":"2025-03-08T12:00:01.000000Z","submittedAt":"2025-03-08T12:00:01.000000Z","tableName":"Table 2","tableLocation":"Terrace","printStatus":"pending","printRequestedAt":"2025-03-08T12:00:01.000000Z","printingStartedAt":null,"printedAt":null,"printClaimedByDeviceId":null,"printCompletedByDeviceId":null,"printError":null,"printCopiesDone":0,"takeoutType":null,"customerName":null,"deliveryAddress":null,"customerPhone":null,"sessionBillId":null,"discountPercent":0.0,"deliveryFee":0.0,"bagCount":0,"bagFee":0.0,"taxRate":0.0,"createdByUid":"uid_sam","createdByName":"Sam","paidByUid":null,"paidByName":null,"voidedByUid":null,"voidedByName":null,"voidReason":null,"voidedAt":null,"shiftId":"2025-03-08","fulfilment":null,"readyAt":null,"collectedAt":null,"paymentMethod":null})");

  // The next draft: same table, new id, nothing on it; the list shows the order.
  EXPECT_NE(draft().id, sent.id);
  EXPECT_EQ(draft().tableId, "t2");
  EXPECT_TRUE(draft().items.empty());
  EXPECT_EQ(confirmedIds(), std::vector<std::string>{sent.id});
  // A table order has no delivery fee to pass on.
  EXPECT_TRUE(remembered_.empty());
}


// Runs confirmCurrentOrder to its end: the order or none, and how it ended.
struct Sent {
  // Empty both when the send failed and when there was nothing to send; outcome tells the two
  // apart.
  std::optional<OrderModel> order;
  TaskOutcome outcome;
};

// A coroutine with its arguments by value, so a test can keep the started task and go on tapping
// while it waits. If the send throws, the assignment is never reached: order stays empty and the
// error travels on to whoever awaits the task.
QCoro::Task<void> sendInto(std::shared_ptr<OrderFlowNotifier> orders, OrderConfirmation confirmation,
                           std::shared_ptr<Sent> sent) {
  sent->order = co_await orders->confirmCurrentOrder(std::move(confirmation));
}

// For sends that can finish unaided. Tests that hold the rooms or the store call sendInto
// themselves and pass the task to outcomeOf after the release.
Sent send(const std::shared_ptr<OrderFlowNotifier>& orders, OrderConfirmation confirmation = {}) {
  auto sent = std::make_shared<Sent>();
  sent->outcome = outcomeOf(sendInto(orders, std::move(confirmation), sent));
  return *sent;
}

// A delivery that is accepted as it stands; other tests change one or two fields of it. The texts
// carry spaces on purpose, to show that they are trimmed before storing. The 2000 pence received
// are stored as 20.0, and the discount of 10 is below the limit of 20 that the refusals name.
OrderConfirmation cashTakeout() {
  OrderConfirmation takeout;
  takeout.takeoutType = TakeoutType::delivery;
  takeout.bagCount = 2;
  takeout.cashReceivedPence = 2000;
  takeout.customerName = "  Ada Lovelace ";
  takeout.customerPhone = " 07700 900123";
  takeout.deliveryAddress = " 1 High Street ";
  takeout.placeId = " place_1 ";
  takeout.deliveryFee = 2.5;
  takeout.discountPercent = 10;
  takeout.paymentMethod = PaymentMethod::cash;
  return takeout;
}

TEST_F(OrderFlowNotifierTest, CashTakeoutIsStoredPaidWithItsChange) {
  start();
  auto orders = flow();
  orders->selectTable("takeout");
  orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
  orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
  // One send both stores and pays the takeout: the body below has the status paid and no session,
  // where a table order is submitted and tied to one.
  const Sent sent = send(orders, cashTakeout());
  ASSERT_TRUE(sent.outcome.ok()) << *sent.outcome.message;
  ASSERT_TRUE(sent.order);
  const auto stored = storedOrders();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].id, sent.order->id);
  // The file records the payer of a takeout from its maker.
  EXPECT_EQ(withoutIds(stored[0].toMap().dump()),
            R"({"id":"order_#","tableId":"takeout","sessionId":"","items":[{"id":"order_item_#","menuItemId":"d2","name":"Chips","category":"Sides","quantity":2,"basePrice":3.0,"selectedOptions":[],"note":""}],"note":"","status":"paid","createdAt":"2025-03-08T12:00:01.000000Z","submittedAt":"2025-03-08T12:00:01.000000Z","tableName":"Takeout","tableLocation":"","printStatus":"pending","printRequestedAt":"2025-03-08T12:00:01.000000Z","printingStartedAt":null,"printedAt":null,"printClaimedByDeviceId":null,"printCompletedByDeviceId":null,"printError":null,"printCopiesDone":0,"takeoutType":"delivery","customerName":"Ada Lovelace","deliveryAddress":"1 High Street","placeId":"place_1","customerPhone":"07700 900123","sessionBillId":null,"discountPercent":10.0,"deliveryFee":2.5,"bagCount":2,"bagFee":0.2,"taxRate":0.2,"createdByUid":"uid_sam","createdByName":"Sam","paidByUid":"uid_sam","paidByName":"Sam","voidedByUid":null,"voidedByName":null,"voidReason":null,"voidedAt":null,"shiftId":"2025-03-08","fulfilment":"placed","readyAt":null,"collectedAt":null,"paymentMethod":"cash","cashReceived":20.0})");
  EXPECT_TRUE(remembered_.empty());  // the default fee: nothing to remember
  EXPECT_EQ(draft().tableId, "takeout");
  EXPECT_TRUE(draft().items.empty());
}

// Amounts below zero are pulled up to 0 and the sale goes through, unlike a discount that is too
// high, which is refused. Each case spoils one field of the same valid takeout, so a wrong result
// points at that field.
TEST_F(OrderFlowNotifierTest, TakeoutAmountsAreClamped) {
  struct Case {
    const char* name;
    std::function<void(OrderConfirmation&)> change;
    std::function<void(const OrderModel&)> check;
  };
  // NaN has a row of its own because every ordering comparison with it is false, so a plain check
  // for below zero would let it through. A blank address takes its place id with it, since the id
  // means nothing alone. Cash received is kept only for a cash payment and only above 0.
  const std::vector<Case> cases{
      {"bags -2", [](OrderConfirmation& c) { c.bagCount = -2; },
       [](const OrderModel& o) {
         EXPECT_EQ(o.bagCount, 0);
         EXPECT_EQ(o.bagFee, 0.0);
       }},
      {"discount -5", [](OrderConfirmation& c) { c.discountPercent = -5; },
       [](const OrderModel& o) { EXPECT_EQ(o.discountPercent, 0.0); }},
      {"fee -1", [](OrderConfirmation& c) { c.deliveryFee = -1; }, [](const OrderModel& o) { EXPECT_EQ(o.deliveryFee, 0.0); }},
      {"fee not a number", [](OrderConfirmation& c) { c.deliveryFee = std::nan(""); },
       [](const OrderModel& o) { EXPECT_EQ(o.deliveryFee, 0.0); }},
      {"place id without an address", [](OrderConfirmation& c) { c.deliveryAddress = "   "; },
       [](const OrderModel& o) {
         EXPECT_FALSE(o.deliveryAddress);
         EXPECT_FALSE(o.placeId);
       }},
      {"cash on a card payment", [](OrderConfirmation& c) { c.paymentMethod = PaymentMethod::card; },
       [](const OrderModel& o) { EXPECT_FALSE(o.cashReceived); }},
      {"nothing received", [](OrderConfirmation& c) { c.cashReceivedPence = 0; },
       [](const OrderModel& o) { EXPECT_FALSE(o.cashReceived); }},
  };
  start();
  auto orders = flow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last send left an empty takeout draft, so each round starts from nothing and the chips
    // are its only line.
    orders->selectTable("takeout");
    orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
    OrderConfirmation confirmation = cashTakeout();
    c.change(confirmation);
    const Sent sent = send(orders, confirmation);
    ASSERT_TRUE(sent.outcome.ok()) << *sent.outcome.message;
    ASSERT_TRUE(sent.order);
    c.check(*sent.order);
  }
}

TEST_F(OrderFlowNotifierTest, RefusalsLeaveTheDraft) {
  start();
  auto orders = flow();
  // An empty draft sends nothing.
  orders->selectTable("t1");
  Sent sent = send(orders);
  // Nothing to send is not an error: the task ends well and only the missing order shows that no
  // sale was made.
  EXPECT_TRUE(sent.outcome.ok());
  EXPECT_FALSE(sent.order);
  // A draft without a table neither.
  orders->clearOrder();
  EXPECT_EQ(storedOrders().size(), 0u);

  struct Case {
    const char* name;
    std::function<void()> arrange;
    OrderConfirmation confirmation;
    // The text the user gets to see. A send that wrongly succeeds reads as "sent" in the
    // comparison below, so it fails with a clear difference.
    std::string message;
  };
  // 150 is beyond any discount and 25 only beyond this member's limit, yet both get the same
  // refusal, naming 20.
  OrderConfirmation bigDiscount = cashTakeout();
  bigDiscount.discountPercent = 150;
  OrderConfirmation overLimit = cashTakeout();
  overLimit.discountPercent = 25;
  // The order matters: the last case closes the business day, and any case after it would be
  // refused for that reason and not its own. The unknown table t9 can be selected without
  // complaint and is only refused on sending.
  const std::vector<Case> cases{
      {"table gone", [&] { orders->selectTable("t9"); }, {}, "This table no longer exists."},
      {"discount above 100", [&] { orders->selectTable("takeout"); }, bigDiscount, discountRefusal(20).toStdString()},
      {"discount above the member's limit", [&] { orders->selectTable("takeout"); }, overLimit,
       discountRefusal(20).toStdString()},
      {"no open day", [&] {
         orders->selectTable("t1");
         // A failed ASSERT leaves only this lambda, not the test, so the loop would still go on to
         // send.
         ASSERT_TRUE(outcomeOf(files_.repo->cashOut("2025-03-08", "Sam", "uid_sam")).ok());
       }, {}, "Cash in to start taking orders."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    orders->addMenuItem(dish("d1", "Cola", 2.0), "Drinks");
    // Compared whole afterwards, so a refusal may change neither the id nor the table, the lines
    // or the note.
    const OrderModel before = draft();
    sent = send(orders, c.confirmation);
    EXPECT_EQ(sent.outcome.message.value_or("sent"), c.message);
    EXPECT_EQ(draft(), before);
    // Needed between cases: a draft with lines moves along to the next table, where the next cola
    // would merge into it.
    orders->clearOrder();
  }
  settle();
  EXPECT_EQ(storedOrders().size(), 0u);
}

TEST_F(OrderFlowNotifierTest, AnInactiveMemberIsRefusedFirst) {
  // Set before start(), so the notifier sees the inactive member from its first action on.
  member_ = testing::knownMember(false, "inactive");
  start();
  auto orders = flow();
  // Refused before the draft is looked at, so even an empty one.
  EXPECT_EQ(send(orders).outcome.message.value_or("sent"),
            "Can't place orders: your account is not active in this restaurant. Ask the owner.");
  // The draft is still the same empty one. Only the confirmation differs, and its payment turns
  // the wording from placing orders to taking payments.
  EXPECT_EQ(send(orders, cashTakeout()).outcome.message.value_or("sent"),
            "Can't take payments: your account is not active in this restaurant. Ask the owner.");
  EXPECT_EQ(outcomeOf(orders->requestPrint(OrderModel{})).message.value_or("done"),
            "Can't manage kitchen tickets: your account is not active in this restaurant. Ask the owner.");
}

TEST_F(OrderFlowNotifierTest, DishesTappedWhileSendingStayOnTheNextDraft) {
  start();
  auto orders = flow();
  orders->selectTable("t2");  // placed in a room: sending waits for the rooms
  orders->addMenuItem(dish("d1", "Cola", 2.0), "Drinks");
  orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
  const OrderModel sentDraft = draft();
  // The order counts: with held set first, the reload that follows the invalidation stays open,
  // and the sends below have to wait for it.
  rooms_->held = true;
  container_->invalidate(tableRoomsProvider);
  watch(tableRoomsProvider);

  auto first = std::make_shared<Sent>();
  auto second = std::make_shared<Sent>();
  // A QCoro task starts running at the call and returns at its first wait, so this send has taken
  // up the draft before the taps further down change it.
  auto firstTask = sendInto(orders, {}, first);
  auto secondTask = sendInto(orders, {}, second);  // a double tap
  // Meanwhile: one more cola, the chips lowered, and a new dish.
  orders->increaseQuantity(sentDraft.items[0].id);
  // Chips stood at 1, so lowering them removes the line. The draft is now cola 2 and tea 1,
  // against cola 1 and chips 1 as sent.
  orders->decreaseQuantity(sentDraft.items[1].id);
  orders->addMenuItem(dish("d3", "Tea", 1.5), "Drinks");
  rooms_->release();
  // Both tasks are run to their end only after the release, as neither can finish while the rooms
  // are held.
  first->outcome = outcomeOf(std::move(firstTask));
  second->outcome = outcomeOf(std::move(secondTask));
  ASSERT_TRUE(first->outcome.ok()) << *first->outcome.message;
  ASSERT_TRUE(second->outcome.ok()) << *second->outcome.message;
  settle();

  // One sale, stored as it was when sent.
  const auto stored = storedOrders();
  ASSERT_EQ(stored.size(), 1u);
  // Equal down to line ids and quantities, so neither the extra cola nor the removed chips leaked
  // into the sale.
  EXPECT_EQ(stored[0].items, sentDraft.items);
  // The second tap must not open a second visit for the same table either.
  EXPECT_EQ(testing::countRows(*files_.real, "SELECT COUNT(*) AS n FROM sessions"), 1);
  // The next draft carries the extra cola (a new line) and the tea.
  const OrderModel next = draft();
  EXPECT_NE(next.id, sentDraft.id);
  EXPECT_EQ(next.tableId, "t2");
  // Cola 2 - 1 leaves 1, the tea is new, and the chips that were sold but lowered meanwhile do not
  // come back.
  ASSERT_EQ(next.items.size(), 2u);
  EXPECT_EQ(next.items[0].menuItemId, "d1");
  EXPECT_EQ(next.items[0].quantity, 1);
  EXPECT_NE(next.items[0].id, sentDraft.items[0].id);
  EXPECT_EQ(next.items[1].menuItemId, "d3");
}

// Here both taps get as far as the repository, so it is the shared order id that keeps them one
// sale. The store of a table order and that of a takeout are separate calls, so both are tried.
TEST_F(OrderFlowNotifierTest, ADoubleTapWhileTheStoreIsHeldSellsOnce) {
  struct Case {
    const char* name;
    std::string table;
    OrderConfirmation confirmation;
  };
  const std::vector<Case> cases{{"table order", "t1", {}}, {"takeout", "takeout", cashTakeout()}};
  start();
  auto orders = flow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orders->selectTable(c.table);
    orders->addMenuItem(dish("d1", "Cola", 2.0), "Drinks");
    const OrderModel sentDraft = draft();
    gated_->gate = std::make_shared<Completer<bool>>();
    // The counter runs on over the cases, so it starts from 0 again for the check on both taps.
    gated_->stores = 0;
    auto first = std::make_shared<Sent>();
    auto second = std::make_shared<Sent>();
    auto firstTask = sendInto(orders, c.confirmation, first);
    auto secondTask = sendInto(orders, c.confirmation, second);
    // Gives both sends time to pass everything ahead of the store and stop at the gate.
    settle();
    EXPECT_EQ(gated_->stores, 2);  // both taps reached the file, which is held
    orders->increaseQuantity(sentDraft.items[0].id);  // one more while it is held
    gated_->gate->complete(true);
    first->outcome = outcomeOf(std::move(firstTask));
    second->outcome = outcomeOf(std::move(secondTask));
    // Removed only after both sends have ended, so that the next case begins without a gate and
    // sets its own.
    gated_->gate.reset();
    ASSERT_TRUE(first->outcome.ok()) << *first->outcome.message;
    ASSERT_TRUE(second->outcome.ok()) << *second->outcome.message;
    // Both taps report the same order; the second one gets neither an error nor an empty result.
    EXPECT_EQ(first->order->id, sentDraft.id);
    EXPECT_EQ(second->order->id, sentDraft.id);
    // One sale with the quantity sent; the extra one waits on the next draft.
    int copies = 0;
    // Counted by id, because in the second round the file still holds the table order of the
    // first.
    for (const auto& stored : storedOrders())
      if (stored.id == sentDraft.id) {
        ++copies;
        EXPECT_EQ(stored.items[0].quantity, 1);
      }
    EXPECT_EQ(copies, 1);
    ASSERT_EQ(draft().items.size(), 1u);
    // The draft had 2 colas and 1 was sent, so 1 is left. A second send that took its share off
    // again, or carried the extra over twice, would show here.
    EXPECT_EQ(draft().items[0].quantity, 1);
    EXPECT_NE(draft().items[0].id, sentDraft.items[0].id);
    orders->clearOrder();
  }
  // Only the table order opens a visit; the takeout has none, so two cases leave one row.
  EXPECT_EQ(testing::countRows(*files_.real, "SELECT COUNT(*) AS n FROM sessions"), 1);
}

TEST_F(OrderFlowNotifierTest, StreamErrorsShowOnlyBeforeTheFirstList) {
  gated_->listsByHand = true;
  start();
  auto orders = flow();
  // Puts the error on the stream itself, where the notifier meets it as a listener, and not in a
  // call the test makes.
  auto fail = [](StreamController<LiveOrderList>& source, const std::string& text) {
    source.addError(CaughtError::of(std::runtime_error(text), "test"));
  };
  OrderModel unpaid;
  unpaid.id = "order_1";
  EXPECT_TRUE(confirmed().isLoading());
  fail(gated_->unpaid, "disk I/O error");
  // With no list shown yet there is nothing to fall back on, so the error of a single source
  // becomes the state. It is also reported, under a context that names the source.
  EXPECT_TRUE(confirmed().hasError());
  EXPECT_EQ(reports_.contexts(), std::vector<QString>{"order sync stream (unpaid)"});
  orders->resubscribe();  // from an error: loading again
  EXPECT_TRUE(confirmed().isLoading());
  EXPECT_FALSE(confirmed().hasError());

  // An empty list counts as an arrival, so the merged list appears as soon as the third source has
  // spoken, even if two of them have nothing.
  gated_->today.add({});
  gated_->unpaid.add({unpaid});
  EXPECT_TRUE(confirmed().isLoading());  // not all three yet
  gated_->uncollected.add({});
  EXPECT_EQ(confirmedIds(), std::vector<std::string>{"order_1"});
  // From here on a list is on show, so errors are reported but don't replace it. Each source has
  // its own context text, which is how the reports below tell them apart.
  fail(gated_->today, "disk I/O error");
  fail(gated_->uncollected, "disk I/O error");
  EXPECT_EQ(confirmedIds(), std::vector<std::string>{"order_1"});  // the last list stays
  EXPECT_FALSE(confirmed().hasError());
  EXPECT_EQ(reports_.contexts(), (std::vector<QString>{"order sync stream (unpaid)", "order sync stream",
                                                       "order sync stream (uncollected takeout)"}));
  orders->resubscribe();  // from a list: the list stays on show
  EXPECT_EQ(confirmedIds(), std::vector<std::string>{"order_1"});
}

// A listener may call back into the notifier, or throw its container away, while the notifier is
// still giving notice. Both happen here from inside the callback, and the notifier must not carry
// on with what the callback has just replaced or disposed of.
TEST_F(OrderFlowNotifierTest, ListenersThatDisposeOrResubscribeDuringANotice) {
  gated_->listsByHand = true;
  start();
  auto orders = flow();
  int notices = 0;
  auto subscription = container_->listen(confirmedOrdersProvider, [&](const ConfirmedOrders&) {
    ++notices;
    if (notices == 1) orders->resubscribe();
    if (notices == 2) container_->dispose();
  });
  gated_->today.add({});
  gated_->unpaid.add({});
  gated_->uncollected.add({});  // first notice: resubscribes from inside it
  OrderModel order;
  order.id = "order_1";
  // The lists are sent again for the new subscription. The order in today's list makes the result
  // differ from the empty one already shown.
  gated_->today.add({order});
  gated_->unpaid.add({});
  gated_->uncollected.add({});  // second notice (a new list): throws the container away
  // Sent after the disposal, so it must reach nobody; the count of notices below stays at 2.
  gated_->today.add({});
  EXPECT_EQ(notices, 2);
  // The shared pointer keeps the notifier object alive past its container, so it can still be
  // asked.
  EXPECT_FALSE(orders->mounted());
  container_.reset();
}

// An order of that id created at that time, told apart by its note.
OrderModel orderAt(const std::string& id, std::int64_t micros, const std::string& note = "") {
  OrderModel order;
  order.id = id;
  // Only the order of the times matters, so the tests use 0 to 3 microseconds.
  order.createdAt = Instant::fromMicrosSinceEpoch(micros);
  order.note = note;
  return order;
}

// The merged list follows every change of the three lists, also while today's stays the same
// and the others come and go (the notifier keeps its last merge between them).
TEST_F(OrderFlowNotifierTest, TheMergedListFollowsEachListInTurn) {
  gated_->listsByHand = true;
  start();
  auto shown = [this] {
    std::vector<std::string> seen;
    const ConfirmedOrders orders = confirmed();
    // A marker of its own, so that having no list yet is not mistaken for an empty list.
    if (!orders.hasValue()) return std::vector<std::string>{"<no list>"};
    for (const auto& order : orders.value()) seen.push_back(order.id + "/" + order.note);
    return seen;
  };
  // Held in a variable because a later step sends this very list again, which must change nothing.
  const LiveOrderList today({orderAt("b", 2, "today"), orderAt("a", 1)});  // out of creation order
  gated_->today.add(today);
  // With today's and this one delivered, the first step below supplies the third list and the
  // merge can start.
  gated_->uncollected.add({});
  // Each step replaces one list and leaves the other two as the steps before left them. When
  // today's list shrinks to b, the copy of a still held by unpaid is no longer hidden, so the
  // result is a/copy, b/paid. Emptying unpaid then leaves b/paid alone.
  const struct {
    const char* step;
    StreamController<LiveOrderList>& source;
    LiveOrderList list;
    std::vector<std::string> merged;
  } steps[] = {
      {"unpaid adds nothing", gated_->unpaid, {orderAt("b", 2, "unpaid copy")}, {"a/", "b/today"}},
      {"unpaid adds one", gated_->unpaid, {orderAt("b", 2), orderAt("c", 0)}, {"c/", "a/", "b/today"}},
      {"unpaid adds nothing again", gated_->unpaid, {orderAt("a", 1, "copy")}, {"a/", "b/today"}},
      {"a ticket adds one", gated_->uncollected, {orderAt("d", 3)}, {"a/", "b/today", "d/"}},
      {"the ticket goes", gated_->uncollected, {}, {"a/", "b/today"}},
      {"today's list, shared again", gated_->today, today, {"a/", "b/today"}},
      {"today's changes", gated_->today, {orderAt("b", 2, "paid")}, {"a/copy", "b/paid"}},
      {"unpaid empties", gated_->unpaid, {}, {"b/paid"}},
  };
  for (const auto& step : steps) {
    step.source.add(step.list);
    // Read straight after add, with no settle() in between: the merge is done by the time add
    // returns.
    EXPECT_EQ(shown(), step.merged) << step.step;
  }
}

TEST_F(OrderFlowNotifierTest, AFailedSendKeepsEverythingTapped) {
  start();
  auto orders = flow();
  orders->selectTable("t2");
  orders->addMenuItem(dish("d1", "Cola", 2.0), "Drinks");
  // Holding the rooms opens a gap in the middle of the send, in which the tea is added and the day
  // is closed.
  rooms_->held = true;
  container_->invalidate(tableRoomsProvider);
  watch(tableRoomsProvider);
  auto sent = std::make_shared<Sent>();
  auto task = sendInto(orders, {}, sent);
  orders->addMenuItem(dish("d3", "Tea", 1.5), "Drinks");
  // Taken after the tea was tapped, so the failed send must leave both lines and also the id of
  // the draft.
  const OrderModel before = draft();
  // The day was open when the send began. The refusal below shows that the send goes by the day as
  // it is after the wait.
  ASSERT_TRUE(outcomeOf(files_.repo->cashOut("2025-03-08", "Sam", "uid_sam")).ok());
  rooms_->release();
  sent->outcome = outcomeOf(std::move(task));
  EXPECT_EQ(sent->outcome.message.value_or("sent"), "Cash in to start taking orders.");
  EXPECT_EQ(draft(), before);
}

TEST_F(OrderFlowNotifierTest, ANewDeliveryFeeIsRememberedWithoutWaiting) {
  start();
  auto orders = flow();
  OrderConfirmation delivery = cashTakeout();
  // Differs from the 2.5 of cashTakeout, which is the default and so is not saved.
  delivery.deliveryFee = 3.75;
  orders->selectTable("takeout");
  orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
  ASSERT_TRUE(send(orders, delivery).order);
  EXPECT_EQ(remembered_, std::vector<double>{3.75});

  // A pickup never remembers; a failed save is only reported.
  OrderConfirmation pickup = delivery;
  // Keeps the fee of 3.75, so the type alone decides that nothing is saved.
  pickup.takeoutType = TakeoutType::pickup;
  // No table is selected again, since the draft after a takeout is a takeout as well.
  orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
  ASSERT_TRUE(send(orders, pickup).order);
  EXPECT_EQ(remembered_.size(), 1u);

  rememberFails_ = true;
  orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
  const Sent sent = send(orders, delivery);
  EXPECT_TRUE(sent.outcome.ok());
  EXPECT_TRUE(sent.order);
  // The failed attempt is counted too, so the save was really tried and the sale stood in spite of
  // it.
  EXPECT_EQ(remembered_.size(), 2u);
  // The save runs beside the sale, so its failure may be reported only after the send has
  // returned.
  settle();
  EXPECT_NE(std::find(reports_.contexts().begin(), reports_.contexts().end(), "save delivery fee default"),
            reports_.contexts().end());
}

TEST_F(OrderFlowNotifierTest, ADeliveryFeeSaveStillRunningDoesNotHoldTheSale) {
  // Stays open until the end of the test, so a send that waited for the save could not finish.
  rememberGate_ = std::make_shared<Completer<bool>>();
  start();
  auto orders = flow();
  OrderConfirmation delivery = cashTakeout();
  delivery.deliveryFee = 4;
  orders->selectTable("takeout");
  orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
  const Sent sent = send(orders, delivery);
  EXPECT_TRUE(sent.order);
  EXPECT_EQ(remembered_, std::vector<double>{4});
  // Lets the pending save finish before the test ends.
  rememberGate_->complete(true);
  settle();
}

// ---- The live list ----

TEST_F(OrderFlowNotifierTest, TheListFollowsTheBusinessDay) {
  start();
  auto orders = flow();
  EXPECT_EQ(confirmedIds(), std::vector<std::string>{});
  // A table order (unpaid), a takeout (uncollected) and a takeout collected at once.
  orders->selectTable("t1");
  orders->addMenuItem(dish("d1", "Cola", 2.0), "Drinks");
  const std::string table = send(orders).order->id;
  orders->selectTable("takeout");
  orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
  // Paid in cash but not yet handed over, so it will stay on the list for being uncollected and
  // not for being unpaid.
  const std::string waiting = send(orders, cashTakeout()).order->id;
  orders->addMenuItem(dish("d2", "Chips", 3.0), "Sides");
  const OrderModel collected = *send(orders, cashTakeout()).order;
  settle();
  EXPECT_EQ(confirmedIds(), (std::vector<std::string>{table, waiting, collected.id}));
  // The takeout is taken through ready before it is collected. After that it is neither unpaid nor
  // uncollected, and only today's list still holds it.
  ASSERT_TRUE(outcomeOf(orders->setTakeoutFulfilment(collected, Fulfilment::ready)).ok());
  ASSERT_TRUE(outcomeOf(orders->setTakeoutFulfilment(collected, Fulfilment::collected)).ok());
  settle();
  EXPECT_EQ(confirmedIds(), (std::vector<std::string>{table, waiting, collected.id}));  // still today's

  // The day closes: only what is unpaid or uncollected stays; when it opens, its orders are back.
  orders->switchShift(std::nullopt);
  // Checked without settle(): closing the day takes its orders off the list at once, while opening
  // it again has to wait for the file.
  EXPECT_EQ(confirmedIds(), (std::vector<std::string>{table, waiting}));
  orders->switchShift("2025-03-08");
  settle();
  EXPECT_EQ(confirmedIds(), (std::vector<std::string>{table, waiting, collected.id}));
  // A new sale joins as it comes.
  orders->selectTable("t2");
  orders->addMenuItem(dish("d1", "Cola", 2.0), "Drinks");
  const Sent next = send(orders);
  ASSERT_TRUE(next.order) << next.outcome.message.value_or("");
  settle();
  // The list runs by creation time, so the new sale comes last even though it is unpaid and the
  // one before it is settled.
  EXPECT_EQ(confirmedIds(), (std::vector<std::string>{table, waiting, collected.id, next.order->id}));

  // resubscribe keeps the list on show and listens again.
  orders->resubscribe();
  EXPECT_TRUE(confirmed().hasValue());
  settle();
  EXPECT_EQ(confirmedIds(), (std::vector<std::string>{table, waiting, collected.id, next.order->id}));
}

// Today's orders first, then each order of the other lists whose id is not yet there (the first
// of repeats), oldest created first.
TEST_F(OrderFlowNotifierTest, TodayFirstThenOthersOnceOldestFirst) {
  gated_->listsByHand = true;
  start();
  // In the first case today's b wins over the unpaid copy, and unpaid's a over the uncollected
  // one; sorted by times 1, 2, 3 that gives a/first, b/today, c. Equal times need a stable sort,
  // or b and a could swap. Repeats are only dropped when they come from the other two lists, so
  // two orders with one id within today both stay.
  const struct {
    const char* name;
    std::vector<OrderModel> today;
    std::vector<OrderModel> unpaid;
    std::vector<OrderModel> uncollected;
    std::vector<std::string> merged;  // id/note of each, in order
  } cases[] = {
      {"others added, oldest first, the first of repeats",
       {orderAt("b", 2, "today"), orderAt("c", 3)},
       {orderAt("b", 2, "unpaid copy"), orderAt("a", 1, "first")},
       {orderAt("a", 1, "second")},
       {"a/first", "b/today", "c/"}},
      {"nothing added, today in order", {orderAt("a", 1), orderAt("b", 2), orderAt("c", 2)}, {orderAt("b", 2, "copy")},
       {}, {"a/", "b/", "c/"}},
      {"nothing added, today out of order", {orderAt("c", 3), orderAt("a", 1), orderAt("b", 2)}, {},
       {orderAt("a", 1, "copy")}, {"a/", "b/", "c/"}},
      {"equal times keep today's order", {orderAt("b", 1), orderAt("a", 1)}, {}, {}, {"b/", "a/"}},
      {"a repeat within today stays", {orderAt("a", 1, "one"), orderAt("a", 1, "two")}, {orderAt("a", 1, "three")},
       {}, {"a/one", "a/two"}},
      {"no orders of today", {}, {orderAt("b", 2)}, {orderAt("a", 1)}, {"a/", "b/"}},
  };
  for (const auto& c : cases) {
    // The lists of the case before are still in place, so merges in between mix two cases. The
    // result is read only after all three have been replaced.
    gated_->today.add(LiveOrderList(c.today));
    gated_->unpaid.add(LiveOrderList(c.unpaid));
    gated_->uncollected.add(LiveOrderList(c.uncollected));
    std::vector<std::string> merged;
    const ConfirmedOrders orders = confirmed();
    ASSERT_TRUE(orders.hasValue()) << c.name;
    for (const auto& order : orders.value()) merged.push_back(order.id + "/" + order.note);
    EXPECT_EQ(merged, c.merged) << c.name;
  }
}

// ---- Print actions ----

TEST_F(OrderFlowNotifierTest, PrintActions) {
  start();
  auto orders = flow();
  orders->selectTable("t1");
  orders->addMenuItem(dish("d1", "Cola", 2.0), "Drinks");
  const OrderModel order = *send(orders).order;

  // These are copies changed in memory only; the stored order stays as it was sold. The blank one
  // lacks its business day too and still ends well, so the empty id is what decides there.
  OrderModel unfiled = order;
  unfiled.shiftId.reset();
  OrderModel voided = order;
  voided.status = OrderStatus::cancelled;
  OrderModel blank = order;
  blank.id = "  ";
  blank.shiftId.reset();
  struct Case {
    const char* name;
    std::function<QCoro::Task<void>()> act;
    std::string outcome;
  };
  // The rows run in order on one stored order and build on each other. Marking it printed makes
  // the cancel after it too late, and printing it again puts it back among the waiting tickets for
  // cancel all. Each action is wrapped in a function because a task starts when it is created, so
  // building the table would otherwise run them all.
  const std::vector<Case> cases{
      {"voided", [&] { return orders->requestPrint(voided); }, "This order was voided. Its ticket can't be printed."},
      {"no business day", [&] { return orders->requestPrint(unfiled); }, "order " + order.id + " has no business day"},
      {"no business day, cancel", [&] { return orders->cancelPrintJob(unfiled); },
       "order " + order.id + " has no business day"},
      {"blank id does nothing", [&] { return orders->markPrintCompleted(blank); }, "done"},
      {"mark printed", [&] { return orders->markPrintCompleted(order); }, "done"},
      {"cancel a printed ticket", [&] { return orders->cancelPrintJob(order); },
       "This ticket is no longer waiting to print."},
      {"print again", [&] { return orders->requestPrint(order); }, "done"},
      {"cancel all", [&] { return orders->cancelAllPendingPrintJobs(); }, "done"},
      {"clear", [&] { return orders->clearPrintState(order); }, "done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcomeOf(c.act()).message.value_or("done"), c.outcome);
  }
  const auto stored = storedOrders();
  ASSERT_EQ(stored.size(), 1u);
  // Neither the cancel nor the clear removes the sale; only its ticket state goes back to none.
  EXPECT_EQ(stored[0].printStatus, OrderPrintStatus::none);
}

TEST_F(OrderFlowNotifierTest, PrintingWaitsForTheStation) {
  // Loading when the notifier starts, so a print request has no timeout to work with until the
  // test supplies one.
  station_ = AsyncValue<std::chrono::seconds>::loading();
  start();
  auto orders = flow();
  orders->selectTable("t1");
  orders->addMenuItem(dish("d1", "Cola", 2.0), "Drinks");
  const OrderModel order = *send(orders).order;
  // A new order is already pending, so without this step the pending at the end would prove
  // nothing.
  ASSERT_TRUE(outcomeOf(orders->markPrintCompleted(order)).ok());
  auto printing = std::make_shared<TaskOutcome>();
  bool finished = false;
  // Captures nothing on purpose: the lambda object is gone after this statement while its
  // coroutine still waits, so a captured variable would dangle. The parameters live on in the
  // frame, and finished is declared ahead of the task.
  auto task = [](std::shared_ptr<OrderFlowNotifier> o, OrderModel order, bool& finished) -> QCoro::Task<void> {
    co_await o->requestPrint(order);
    finished = true;
  }(orders, order, finished);
  settle();
  EXPECT_FALSE(finished);
  // The stored ticket is untouched as well, so the request waits before it writes and not after.
  EXPECT_EQ(storedOrders()[0].printStatus, OrderPrintStatus::printed);
  station_ = AsyncValue<std::chrono::seconds>::data(std::chrono::seconds(60));
  // Changing station_ alone tells nobody; the invalidation makes the provider read it again, which
  // lets the waiting request go on.
  container_->invalidate(orderStaleClaimTimeoutProvider);
  ASSERT_TRUE(outcomeOf(std::move(task)).ok());
  EXPECT_TRUE(finished);
  EXPECT_EQ(storedOrders()[0].printStatus, OrderPrintStatus::pending);
}

}  // namespace
}  // namespace quorvel
