/*
 * Takes a table's orders through drafting, paying and closing, then reads the ledger rows back
 * with SQL. The fixture opens the day, attaches two orders to one visit and reserves the table;
 * createOrUpdateBill() can then store a draft, and markBillPaidAndClose() settles bill, orders,
 * visit and reservation together with one event. Further tests cover a repeated payment, refusals
 * that must leave the rows untouched, and the live list of a day's bills.
 */
#include "sales_test_support.h"

#include "core/ledger/ledger_time.h"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// A table with two orders, ready to be billed.
struct TableWithOrders : SalesFiles {
  OrderModel fish = dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}});
  OrderModel tea = dineInOrder("order_2", "T4", {{"Tea", 2, 2.0}});
  TableSessionModel visit;

  // The day is cashed in first, and both orders name the same visit, so the second attach returns
  // the visit as it stands with both. That later result is kept, since bills and closings are
  // built from it. The reservation is there for settlement to remove.
  TableWithOrders() {
    EXPECT_TRUE(outcomeOf(repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
    QCoro::waitFor(repo->attachOrder(fish, newVisit("session_1", "table_4")));
    visit = QCoro::waitFor(repo->attachOrder(tea, newVisit("session_1", "table_4")));
    EXPECT_TRUE(outcomeOf(repo->setTableReserved("table_4", true)).ok());
  }
  // Works on a copy, so visit stays open for drawing up bills. Leaving out the time leaves
  // closedAt empty, and settlement then uses the payment time.
  TableSessionModel closing(std::optional<Instant> at = std::nullopt) {
    auto closed = visit;
    closed.status = TableSessionStatus::closed;
    closed.closedAt = at;
    closed.finalBillId = "bill_session_1";
    return closed;
  }
  // Cash is given in whole cents: 2000 comes back as 20.0 in the paid bill. The visit handed over
  // here carries no closing time.
  QCoro::Task<SessionBillModel> pay(const SessionBillModel& bill, const std::vector<OrderModel>& orders,
                                    std::optional<std::int64_t> cash = std::nullopt,
                                    PaymentMethod method = PaymentMethod::cash) {
    return repo->markBillPaidAndClose(std::string("Sam"), bill, orders, cash, method, closing(), "2025-03-08",
                                      std::string("uid_sam"));
  }
  std::int64_t billEvents() {
    return countRows(*real, "SELECT COUNT(*) AS n FROM fiscal_events WHERE kind = 'bill_paid'");
  }
};

TEST(SalesBills, SettlementPaysTheOrdersClosesTheVisitAndReleasesTheTable) {
  TableWithOrders files;
  const auto bill = billFor(files.visit, {files.fish, files.tea});
  ASSERT_TRUE(outcomeOf(files.repo->createOrUpdateBill(bill, {files.fish, files.tea}, "2025-03-08")).ok());
  files.clock().advance(10min);
  const auto paid = QCoro::waitFor(files.pay(bill, {files.fish, files.tea}, 2000));
  const std::string paidAt = ledgerTimestamp(Instant::fromMicrosSinceEpoch(kTestStartMicros).plus(10min));

  EXPECT_EQ(paid.settlementStatus, SessionBillSettlementStatus::paid);
  EXPECT_EQ(paid.paymentMethod, PaymentMethod::cash);
  EXPECT_EQ(paid.cashReceived, 20.0);
  EXPECT_EQ(paid.paidByName, "Sam");

  const auto row = files.real->select("SELECT * FROM bills WHERE id = 'bill_session_1'").front();
  EXPECT_EQ(row.text("settlement_status"), "paid");
  EXPECT_EQ(row.text("paid_at"), paidAt);
  EXPECT_EQ(row.text("payment_method"), "cash");
  EXPECT_EQ(row.text("paid_by_uid"), "uid_sam");
  const auto event = files.real->select("SELECT seq, payload FROM fiscal_events WHERE kind = 'bill_paid'").front();
  // The bill stores the sequence number of its payment event, and its body must hold the same JSON
  // as that event's payload. Both are parsed first, so key order and spacing play no part.
  EXPECT_EQ(row.integer("paid_seq"), event.integer("seq"));
  const auto body = nlohmann::json::parse(row.text("body"));
  EXPECT_EQ(body, nlohmann::json::parse(event.text("payload")));
  EXPECT_EQ(body["orderIds"], nlohmann::json::array({"order_1", "order_2"}));
  EXPECT_EQ(body["paidAt"], paidAt);
  EXPECT_EQ(body["paidByUid"], "uid_sam");
  EXPECT_EQ(body["cashReceived"], 20.0);

  EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM orders WHERE status = 'paid' AND session_bill_id = "
                                   "'bill_session_1' AND paid_seq = " + std::to_string(event.integer("seq"))),
            2);
  const auto visit = files.real->select("SELECT status, closed_at, final_bill_id FROM sessions").front();
  EXPECT_EQ(visit.text("status"), "closed");
  EXPECT_EQ(visit.text("closed_at"), paidAt);  // no closing time given: the payment time
  EXPECT_EQ(visit.text("final_bill_id"), "bill_session_1");
  EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM table_reservations"), 0);
}

TEST(SalesBills, PayingTwiceGivesTheStoredBillAndAppendsOneEvent) {
  TableWithOrders files;
  const auto bill = billFor(files.visit, {files.fish, files.tea});
  const auto first = QCoro::waitFor(files.pay(bill, {files.fish, files.tea}, std::nullopt, PaymentMethod::card));
  // The second call offers 50.00 in cash for a bill already paid by card. It gets the card payment
  // back unchanged and no second event is appended, so a repeated call can't record the money
  // twice.
  const auto second = QCoro::waitFor(files.pay(bill, {files.fish, files.tea}, 5000, PaymentMethod::cash));
  EXPECT_EQ(second, first);
  EXPECT_EQ(files.billEvents(), 1);
}

TEST(SalesBills, ABillPaidWithoutDraftIsInsertedPaidUnderTheGivenDay) {
  TableWithOrders files;
  const auto bill = billFor(files.visit, {files.fish, files.tea});
  // No draft exists, so the payment itself inserts the bill. The day passed in, 7 March, differs
  // from the open day, 8 March, to show that shift_id follows the argument; the closing time of
  // one microsecond after the epoch shows that a given time is kept.
  ASSERT_TRUE(outcomeOf(files.repo->markBillPaidAndClose(std::string("Sam"), bill, {files.fish, files.tea}, std::nullopt,
                                                         PaymentMethod::card, files.closing(Instant::fromMicrosSinceEpoch(1)),
                                                         "2025-03-07", std::string("uid_sam")))
                  .ok());
  const auto row = files.real->select("SELECT shift_id, settlement_status FROM bills").front();
  EXPECT_EQ(row.text("shift_id"), "2025-03-07");
  EXPECT_EQ(row.text("settlement_status"), "paid");
  EXPECT_EQ(files.real->select("SELECT closed_at FROM sessions").front().text("closed_at"),
            ledgerTimestamp(Instant::fromMicrosSinceEpoch(1)));
}

TEST(SalesBills, AStaleBillIsRefusedAndLeavesEveryRowAsItWas) {
  struct Case {
    const char* name;
    std::function<void(TableWithOrders&)> meanwhile;
    const char* kind;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"an order on the bill was voided",
       [](TableWithOrders& f) {
         ASSERT_TRUE(QCoro::waitFor(f.repo->voidOrderById("order_2", "Ann", "x", std::string("uid_ann"))).didVoid);
       },
       "friendly", "This bill is out of date. Try again."},
      {"an order on the bill is gone",
       [](TableWithOrders& f) { f.tea.id = "order_none"; }, "friendly", "This bill is out of date. Try again."},
      // The file's closing rule catches an order added after the bill was drawn up.
      {"another order was added",
       [](TableWithOrders& f) {
         // The added order is on the visit but not on the bill. This refusal comes from the
         // database itself, so any writes the payment has already made must be rolled back with
         // it.
         QCoro::waitFor(f.repo->attachOrder(dineInOrder("order_3", "T4", {{"Cake", 1, 5.0}}), f.visit));
       },
       "sqlite", "a table still holding unpaid orders cannot be closed"},
      {"an unpaid order of the table cannot be read",
       [](TableWithOrders& f) {
         QCoro::waitFor(f.repo->attachOrder(dineInOrder("order_3", "T4", {{"Cake", 1, 5.0}}), f.visit));
         // The trigger is dropped so that the raw update can go through. The body '[]' is valid
         // JSON but not an object, so no order can be read from it.
         execRaw(*f.real, "DROP TRIGGER orders_identity_frozen");
         execRaw(*f.real, "UPDATE orders SET body = '[]', submit_seq = 999 WHERE id = 'order_3'");
       },
       "friendly", "An order on this table could not be read. Open End of Day and void it there."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TableWithOrders files;
    const auto bill = billFor(files.visit, {files.fish, files.tea});
    ASSERT_TRUE(outcomeOf(files.repo->createOrUpdateBill(bill, {files.fish, files.tea}, "2025-03-08")).ok());
    c.meanwhile(files);
    // Text values are written out, while numbers and nulls add only the separator, so two dumps
    // compare row counts and text columns. The event count is checked beside it.
    const auto dump = [&] {
      std::string text;
      for (const char* table : {"orders", "bills", "sessions", "table_reservations"}) {
        for (const auto& row : files.real->select(std::string("SELECT * FROM ") + table)) {
          for (const auto& value : row.values()) {
            if (const auto* t = std::get_if<std::string>(&value)) text += *t;
            text += "|";
          }
        }
      }
      return text;
    };
    // Taken after the change made in between, so only the payment's own effects are compared.
    const auto before = dump();
    const auto eventsBefore = files.real->eventCount();
    const auto outcome = outcomeOf(files.pay(bill, {files.fish, files.tea}));
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_NE(outcome.message.value_or("").find(c.message), std::string::npos) << outcome.message.value_or("");
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(files.real->eventCount(), eventsBefore);
  }
}

TEST(SalesBills, DraftingABillLinksOnlySubmittedOrdersAndAPaidBillIsFrozen) {
  TableWithOrders files;
  // With order_2 voided, the draft is handed both orders but links only order_1: the count below
  // is 1, not 2.
  ASSERT_TRUE(QCoro::waitFor(files.repo->voidOrderById("order_2", "Ann", "x", std::string("uid_ann"))).didVoid);
  auto bill = billFor(files.visit, {files.fish});
  ASSERT_TRUE(outcomeOf(files.repo->createOrUpdateBill(bill, {files.fish, files.tea}, "2025-03-08")).ok());
  EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM orders WHERE session_bill_id = 'bill_session_1'"), 1);
  // Rewriting the unpaid bill replaces its body; no event is written for it.
  bill.discountPercent = 10;
  // Ten percent of 12.5 is 1.25, which leaves 11.25. The figures have to add up, or the bill is
  // refused with a format error before it is stored.
  bill.discountAmount = 1.25;
  bill.total = 11.25;
  ASSERT_TRUE(outcomeOf(files.repo->createOrUpdateBill(bill, {files.fish}, "2025-03-08")).ok());
  EXPECT_EQ(nlohmann::json::parse(files.real->select("SELECT body FROM bills").front().text("body"))["total"], 11.25);
  EXPECT_EQ(files.billEvents(), 0);

  ASSERT_TRUE(outcomeOf(files.pay(bill, {files.fish})).ok());
  const auto rewrite = outcomeOf(files.repo->createOrUpdateBill(bill, {files.fish}, "2025-03-08"));
  EXPECT_EQ(rewrite.kind, "sqlite");
  EXPECT_NE(rewrite.message.value_or("").find("a paid bill is frozen"), std::string::npos);
}

TEST(SalesBills, ABillThatDoesNotReadBackIsRefusedBeforeAnyWrite) {
  TableWithOrders files;
  auto bill = billFor(files.visit, {files.fish, files.tea});
  bill.total = 1.0;  // does not re-add
  // The orders come to 12.5 + 2 x 2.0 = 16.5, so a total of 1.0 can't be right. Drafting and
  // paying both check this before writing.
  EXPECT_EQ(outcomeOf(files.repo->createOrUpdateBill(bill, {files.fish}, "2025-03-08")).kind, "format");
  EXPECT_EQ(outcomeOf(files.pay(bill, {files.fish, files.tea})).kind, "format");
  EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM bills"), 0);
  EXPECT_EQ(files.billEvents(), 0);
}

TEST(SalesBills, TheDaysBillsAreLive) {
  TableWithOrders files;
  auto bills = collect(files.repo->watchBills("2025-03-08", "session bills"));
  // settle() lets the watched query deliver before the test looks; the latest value is an empty
  // list, since no bill exists yet.
  files.settle();
  EXPECT_TRUE(bills->values.back().empty());
  const auto bill = billFor(files.visit, {files.fish, files.tea});
  ASSERT_TRUE(outcomeOf(files.repo->createOrUpdateBill(bill, {files.fish, files.tea}, "2025-03-08")).ok());
  files.settle();
  ASSERT_EQ(bills->values.back().size(), 1u);
  EXPECT_EQ(bills->values.back()[0].settlementStatus, SessionBillSettlementStatus::unpaid);
  ASSERT_TRUE(outcomeOf(files.pay(bill, {files.fish, files.tea})).ok());
  files.settle();
  EXPECT_EQ(bills->values.back()[0].settlementStatus, SessionBillSettlementStatus::paid);
}

}  // namespace
}  // namespace quorvel::testing
