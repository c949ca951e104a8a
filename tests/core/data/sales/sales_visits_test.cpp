/*
 * Checks how the sales repository handles table visits: attaching orders, closing, reserving,
 * voiding and the live lists. Each test starts from new files, acts through the repository, then
 * reads the rows and fiscal events with plain SQL, so that what was stored is checked and not just
 * what was returned. Where a state can't be reached by the calls at hand, a test writes it
 * straight into the file. Time is virtual and stands still until a test advances the clock or
 * settles, which is why exact timestamps can be compared.
 */
#include "sales_test_support.h"

#include "core/ledger/canonical_json.h"
#include "core/ledger/ledger_time.h"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// One hour before the virtual clock starts, so a print time rewritten by the code under test would
// show up as different.
const std::string kPrintedAt = "2025-03-08T11:00:00.000000Z";

// Files whose day 2025-03-08 is already cashed in, which attachOrder demands. The constructor uses
// EXPECT_TRUE because ASSERT macros return from the function and can't be used in a constructor.
struct OpenDayFiles : SalesFiles {
  OpenDayFiles() { EXPECT_TRUE(outcomeOf(repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok()); }

  // For orders that should be accepted. A task that throws would leave waitFor hanging, so
  // refusals go through outcomeOf instead.
  TableSessionModel attach(const OrderModel& order, const TableSessionModel& visit) {
    return QCoro::waitFor(repo->attachOrder(order, visit));
  }
  // Reads one column as text, whatever its stored type: integers are converted, and anything that
  // is neither text nor integer comes back as "NULL", a floating-point value included. The order
  // must exist, since the first row is taken unchecked. `column` is pasted into the SQL, while
  // `id` is bound.
  std::string orderColumn(const std::string& id, const std::string& column) {
    const auto rows = real->select("SELECT " + column + " AS v FROM orders WHERE id = ?", {id});
    const auto& value = rows.front()["v"];
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    return "NULL";
  }
  std::int64_t events(const std::string& kind) {
    return countRows(*real, "SELECT COUNT(*) AS n FROM fiscal_events WHERE kind = '" + kind + "'");
  }
};

// The visit passed in is just a proposal; the one returned carries what was stored, with the day,
// the order ids and the total filled in. Here 2 x 4.5 gives 9.0.
TEST(SalesVisits, AttachOrderOpensTheVisitFilesTheOrderAndGivesTheStoredVisit) {
  OpenDayFiles files;
  const auto visit = files.attach(dineInOrder("order_1", "T4", {{"Soup", 2, 4.5}}), newVisit("session_1", "table_4"));
  EXPECT_EQ(visit.id, "session_1");
  EXPECT_EQ(visit.status, TableSessionStatus::open);
  EXPECT_EQ(visit.shiftId, "2025-03-08");
  EXPECT_EQ(visit.orderIds, std::vector<std::string>{"order_1"});
  EXPECT_DOUBLE_EQ(visit.total, 9.0);

  // Passes the returned visit on, as a till would for the next round. The total grows to 9.0 + 2.1
  // = 11.1, compared with DOUBLE_EQ because the sum is not exact in binary.
  const auto second = files.attach(dineInOrder("order_2", "T4", {{"Tea", 1, 2.1}}), visit);
  EXPECT_EQ(second.orderIds, (std::vector<std::string>{"order_1", "order_2"}));
  EXPECT_DOUBLE_EQ(second.total, 11.1);

  // The row names its event, the event holds the same map as the body.
  const auto row = files.real->select(
      "SELECT o.body, e.payload, e.kind, e.actor_uid FROM orders o JOIN fiscal_events e ON e.seq = o.submit_seq "
      "WHERE o.id = 'order_1'");
  EXPECT_EQ(row.front().text("kind"), "order_submitted");
  EXPECT_EQ(row.front().text("actor_uid"), "uid_sam");
  // Parsed before comparing, because the two texts hold the same map with their keys in different
  // orders.
  EXPECT_EQ(nlohmann::json::parse(row.front().text("body")), nlohmann::json::parse(row.front().text("payload")));
  EXPECT_EQ(files.orderColumn("order_1", "shift_id"), "2025-03-08");
  EXPECT_EQ(files.orderColumn("order_1", "session_id"), "session_1");
  // paid_seq stays empty until a payment is recorded, whereas submit_seq is set on filing, as the
  // join above relies on.
  EXPECT_EQ(files.orderColumn("order_1", "paid_seq"), "NULL");
}

// An order's and a paid bill's body is the map in its own key order, the text every file has
// held (an outside reader compares it as text); the event beside it holds the canonical text of
// the same map. A body stored with sorted keys by an earlier version still reads.
TEST(SalesVisits, BodiesKeepTheMapsKeyOrderAndEventsTheCanonicalText) {
  OpenDayFiles files;
  const auto tableOrder = dineInOrder("order_1", "T4", {{"Soup", 2, 4.5}});
  const auto visit = files.attach(tableOrder, newVisit("session_1", "table_4"));
  ASSERT_TRUE(outcomeOf(files.repo->writeTakeoutOrder(takeoutTicket("order_2", {{"Tea", 1, 2.1}}))).ok());
  // The bill is built from the order as it is filed, with the visit's id and the day added. The
  // expected text for order_1 below adds the same two fields.
  const auto bill = billFor(visit, {tableOrder.copyWith({.sessionId = visit.id, .shiftId = "2025-03-08"})});
  auto closed = visit;
  closed.status = TableSessionStatus::closed;
  closed.finalBillId = bill.id;
  ASSERT_TRUE(outcomeOf(files.repo->markBillPaidAndClose(std::string("Sam"), bill, {tableOrder}, std::nullopt,
                                                         PaymentMethod::card, closed, "2025-03-08",
                                                         std::string("uid_sam")))
                  .ok());

  // Filing stamps the open day on the order before its body is written, so the expected map needs
  // it too. The table order also gets its visit's id; the takeout ticket has no visit and gets
  // none.
  const auto filedOrder = [](const OrderModel& order) {
    return order.copyWith({.shiftId = "2025-03-08"}).toMap();
  };
  // Each query gives a body beside the payload of its event. The bill has no expected text, so for
  // it the loop checks key order and the match with the event, but not the exact content.
  const std::vector<std::pair<std::string, std::string>> rows{
      {"SELECT o.body, e.payload FROM orders o JOIN fiscal_events e ON e.seq = o.submit_seq WHERE o.id = 'order_1'",
       filedOrder(tableOrder.copyWith({.sessionId = visit.id})).dump()},
      {"SELECT o.body, e.payload FROM orders o JOIN fiscal_events e ON e.seq = o.submit_seq WHERE o.id = 'order_2'",
       filedOrder(takeoutTicket("order_2", {{"Tea", 1, 2.1}})).dump()},
      {"SELECT b.body, e.payload FROM bills b JOIN fiscal_events e ON e.seq = b.paid_seq", ""},
  };
  for (const auto& [sql, expected] : rows) {
    SCOPED_TRACE(sql);
    const auto row = files.real->select(sql).front();
    const std::string body = row.text("body");
    const auto map = StoredMap::parse(body);
    // Parsing and dumping again must give back the very same text, which holds only if StoredMap
    // keeps the key order and the body was written in the same compact form.
    EXPECT_EQ(map.dump(), body);
    EXPECT_EQ(map.begin().key(), "id");  // not sorted: "id" leads, as the model's map has it
    if (!expected.empty()) EXPECT_EQ(body, expected);
    // The payload is the canonical form of the map read from the body, so the two can't drift
    // apart in content while their key order differs.
    EXPECT_EQ(row.text("payload"), canonicalJson(map));
  }

  // Taken before the bodies are rewritten, as the reference for the second read.
  const auto before = QCoro::waitFor(files.repo->ordersForSession("session_1"));
  // The triggers have to go before the raw UPDATE, since they guard rows that the repository
  // treats as fixed once filed.
  for (const auto& trigger : files.real->select("SELECT name FROM sqlite_master WHERE type = 'trigger'"))
    execRaw(*files.real, "DROP TRIGGER " + trigger.text("name"));
  // Replaces every order's body with the canonical text of its own event, which imitates a file
  // whose bodies were stored with sorted keys.
  execRaw(*files.real, "UPDATE orders SET body = (SELECT payload FROM fiscal_events WHERE seq = submit_seq)");
  const auto reread = QCoro::waitFor(files.repo->ordersForSession("session_1"));
  // Both sizes are asserted before front() is called, as that is undefined on an empty list. One
  // order is expected: the takeout ticket belongs to no visit.
  ASSERT_EQ(reread.size(), 1u);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(reread.front().toMap(), before.front().toMap());
}

// The order id decides. The second send names another visit and table, yet it gets the first visit
// back, adds no event and opens no "session_other".
TEST(SalesVisits, AnOrderSentTwiceIsStoredOnceAndGivesTheSameVisit) {
  OpenDayFiles files;
  const auto order = dineInOrder("order_1", "T4", {{"Soup", 1, 4.5}});
  const auto first = files.attach(order, newVisit("session_1", "table_4"));
  const auto again = files.attach(order, newVisit("session_other", "table_9"));
  EXPECT_EQ(again, first);
  EXPECT_EQ(files.events("order_submitted"), 1);
  EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM sessions"), 1);
}

TEST(SalesVisits, AVisitKeepsItsDayAfterThatDayWasCashedOut) {
  OpenDayFiles files;
  const auto visit = files.attach(dineInOrder("order_1", "T4", {{"Soup", 1, 4.5}}), newVisit("session_1", "table_4"));
  // Cash Out needs no open table: write the next day's cash events past the repository's checks.
  files.real->transaction([&] {
    // Both events are appended in one transaction, so the file goes from one open day to the next
    // without a state in between. The visit from 2025-03-08 stays open throughout.
    files.real->appendEvent(std::string("uid_sam"), "day_cashed_out", nlohmann::ordered_json{{"dayId", "2025-03-08"}},
                            "2025-03-08");
    files.real->appendEvent(std::string("uid_sam"), "day_cashed_in", nlohmann::ordered_json{{"dayId", "2025-03-09"}},
                            "2025-03-09");
  });
  // The open day is now 2025-03-09, but the visit already has a day of its own, and its later
  // orders follow that one.
  files.attach(dineInOrder("order_2", "T4", {{"Tea", 1, 2.0}}), visit);
  EXPECT_EQ(files.orderColumn("order_2", "shift_id"), "2025-03-08");
}

// A refusal must leave nothing behind, so each case checks the error's kind and text, an unchanged
// event count and the absence of order_1.
TEST(SalesVisits, AttachOrderRefusals) {
  struct Case {
    const char* name;
    bool cashIn;
    std::optional<std::string> visitDay;
    bool closeFirst;
    const char* kind;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no open day", false, std::nullopt, false, "friendly", "Cash in to start taking orders."},
      {"a new visit of another day", true, "2025-03-07", false, "state",
       "Session session_1 is filed under 2025-03-07, but the open day is 2025-03-08."},
      {"a visit settled meanwhile", true, std::nullopt, true, "friendly",
       "This table has just been settled. Open it again to start a new order."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Plain SalesFiles and not OpenDayFiles, because the first case needs a file without an open
    // day.
    SalesFiles files;
    if (c.cashIn) { ASSERT_TRUE(outcomeOf(files.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok()); }
    auto visit = newVisit("session_1", "table_4");
    // `visit` is the copy from before the close, so it still says open, like a till that hasn't
    // heard of the settlement. order_0 is voided first because a visit with an unpaid order can't
    // be closed.
    if (c.closeFirst) {
      const auto order = dineInOrder("order_0", "T4", {{"Soup", 1, 4.5}});
      visit = QCoro::waitFor(files.repo->attachOrder(order, visit));
      ASSERT_TRUE(outcomeOf(files.repo->voidOrderById("order_0", "Sam", "wrong table", std::string("uid_sam"))).ok());
      ASSERT_TRUE(outcomeOf(files.repo->closeSessionById("session_1")).ok());
    }
    // Sets the day on the passed visit in every case. In the settled case this clears the day that
    // attachOrder filled in, so the refusal has to come from the stored visit.
    visit.shiftId = c.visitDay;
    // Counted after the setup, since cashing in, order_0 and its void may have added events of
    // their own.
    const auto events = files.real->eventCount();
    const auto outcome = outcomeOf(files.repo->attachOrder(dineInOrder("order_1", "T4", {{"Soup", 1, 4.5}}), visit));
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.message.value_or(""), c.message);
    EXPECT_EQ(files.real->eventCount(), events);
    EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM orders WHERE id = 'order_1'"), 0);
  }
}

TEST(SalesVisits, CloseSessionByIdRefusesMissingAndUnpaidVisitsAndIgnoresClosedOnes) {
  OpenDayFiles files;
  EXPECT_EQ(outcomeOf(files.repo->closeSessionById("session_none")).message, "This table no longer exists.");

  // 7:05 PM local time on the order that comes first.
  QDateTime evening = QDateTime(QDate(2025, 3, 8), QTime(19, 5), Qt::LocalTime);
  // The message shows local time, so the instant is built from a local 19:05 and the expected
  // "7:05 PM" holds in whatever time zone the test runs.
  const Instant at = Instant::fromQDateTime(evening);
  // The table name has spaces around it on purpose: the message has to show it trimmed.
  files.attach(dineInOrder("order_1", " Table 4 ", {{"Fish", 1, 12.5}}, at), newVisit("session_1", "table_4"));
  EXPECT_EQ(outcomeOf(files.repo->closeSessionById("session_1")).message,
            "Table 4 still has an unpaid order: 12.50 at 7:05 PM. Void it first.");
  // The same visit id adds these to the open visit. The message quotes the earliest order and
  // counts the others, so three unpaid orders read as 12.50 "and 2 more".
  files.attach(dineInOrder("order_2", " Table 4 ", {{"Tea", 1, 2.0}}, at.plus(1min)), newVisit("session_1", "table_4"));
  files.attach(dineInOrder("order_3", " Table 4 ", {{"Tea", 1, 2.0}}, at.plus(2min)), newVisit("session_1", "table_4"));
  EXPECT_EQ(outcomeOf(files.repo->closeSessionById("session_1")).message,
            "Table 4 still has an unpaid order: 12.50 at 7:05 PM and 2 more. Void it first.");

  // A table name of nothing but spaces trims to empty, and the message falls back to "This table".
  files.attach(dineInOrder("order_9", "  ", {{"Tea", 1, 2.0}}, at), newVisit("session_9", "table_9"));
  EXPECT_EQ(outcomeOf(files.repo->closeSessionById("session_9")).message,
            "This table still has an unpaid order: 2.00 at 7:05 PM. Void it first.");

  // All three must be voided: a single order left unpaid would still block the close.
  for (const char* id : {"order_1", "order_2", "order_3"}) {
    ASSERT_TRUE(outcomeOf(files.repo->voidOrderById(id, "Sam", "sent back", std::string("uid_sam"))).ok());
  }
  // Reserved just before the close, so that the count of 0 below shows that closing the visit also
  // released its table.
  ASSERT_TRUE(outcomeOf(files.repo->setTableReserved("table_4", true)).ok());
  ASSERT_TRUE(outcomeOf(files.repo->closeSessionById("session_1")).ok());
  const auto closed = files.real->select("SELECT status, closed_at FROM sessions WHERE id = 'session_1'");
  EXPECT_EQ(closed.front().text("status"), "closed");
  // The closing time comes from the virtual clock, which hasn't moved in this test. The orders'
  // evening times have no part in it.
  EXPECT_EQ(closed.front().text("closed_at"), ledgerTimestamp(Instant::fromMicrosSinceEpoch(kTestStartMicros)));
  EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM table_reservations"), 0);
  // Closing again does nothing and raises nothing.
  EXPECT_TRUE(outcomeOf(files.repo->closeSessionById("session_1")).ok());
}

TEST(SalesVisits, ReservationsKeepTheirFirstTimeAndShowLive) {
  OpenDayFiles files;
  auto reserved = collect(files.repo->watchReservedTables());
  ASSERT_TRUE(outcomeOf(files.repo->setTableReserved("table_4", true)).ok());
  // Puts the second reservation of table_4 at 12:05. If it overwrote the first, reserved_at would
  // no longer be the 12:00 checked below.
  files.clock().advance(5min);
  ASSERT_TRUE(outcomeOf(files.repo->setTableReserved("table_4", true)).ok());
  ASSERT_TRUE(outcomeOf(files.repo->setTableReserved("table_7", true)).ok());
  // Change notices are queued and debounced, so the live list shows the new tables only after
  // this. The check looks at the last value and leaves open how many came before.
  files.settle();
  EXPECT_EQ(reserved->values.back(), (std::set<std::string>{"table_4", "table_7"}));
  EXPECT_EQ(files.real->select("SELECT reserved_at FROM table_reservations WHERE table_id = 'table_4'").front().text("reserved_at"),
            ledgerTimestamp(Instant::fromMicrosSinceEpoch(kTestStartMicros)));
  ASSERT_TRUE(outcomeOf(files.repo->setTableReserved("table_4", false)).ok());
  files.settle();
  EXPECT_EQ(reserved->values.back(), (std::set<std::string>{"table_7"}));
}

// What a void can promise depends on how far the kitchen ticket got. A pending ticket is cancelled
// outright. One being printed is cancelled too, but may already be on paper, so the outcome warns
// of it. Printed, failed and absent tickets keep their status.
TEST(SalesVisits, VoidRetiresAPendingTicketAndLeavesAPrintedOneAlone) {
  struct Case {
    const char* printStatus;
    VoidPrintOutcome outcome;
    const char* printStatusAfter;
  };
  const std::vector<Case> cases = {
      {"pending", VoidPrintOutcome::ticketCancelled, "cancelled"},
      {"printing", VoidPrintOutcome::mayHavePrinted, "cancelled"},
      {"printed", VoidPrintOutcome::mayHavePrinted, "printed"},
      {"failed", VoidPrintOutcome::nothingToRecall, "failed"},
      {"none", VoidPrintOutcome::nothingToRecall, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printStatus);
    OpenDayFiles files;
    files.attach(dineInOrder("order_1", "T4", {{"Fish", 2, 12.5}}), newVisit("session_1", "table_4"));
    // Sets the print state directly, so no printing has to run. The claim and print time are
    // filled in for every status, even "pending", to show that the void leaves printed_at as it
    // was.
    execRaw(*files.real, std::string("UPDATE orders SET print_status = '") + c.printStatus +
                             "', print_claimed_by = 'till_2', printed_at = '" + kPrintedAt + "' WHERE id = 'order_1'");
    // Moves the void to 13:00, apart from the order's 12:00, so the two times can't be mistaken
    // for one another.
    files.clock().advance(1h);
    const auto result = QCoro::waitFor(files.repo->voidOrderById("order_1", "Ann", " sent back ", std::string("uid_ann")));
    EXPECT_TRUE(result.didVoid);
    EXPECT_EQ(result.printOutcome, c.outcome);
    EXPECT_EQ(files.orderColumn("order_1", "status"), "cancelled");
    EXPECT_EQ(files.orderColumn("order_1", "print_status"), c.printStatusAfter);
    EXPECT_EQ(files.orderColumn("order_1", "printed_at"), kPrintedAt);
    EXPECT_EQ(files.orderColumn("order_1", "void_reason"), " sent back ");  // stored untrimmed
    const std::string voidedAt = ledgerTimestamp(Instant::fromMicrosSinceEpoch(kTestStartMicros).plus(1h));
    EXPECT_EQ(files.orderColumn("order_1", "voided_at"), voidedAt);
    // One void makes one event, and the order's void_seq has to point at it.
    const auto event = files.real->select("SELECT seq, payload, actor_uid FROM fiscal_events WHERE kind = 'order_voided'");
    ASSERT_EQ(event.size(), 1u);
    EXPECT_EQ(files.orderColumn("order_1", "void_seq"), std::to_string(event.front().integer("seq")));
    EXPECT_EQ(event.front().text("actor_uid"), "uid_ann");
    const auto payload = nlohmann::json::parse(event.front().text("payload"));
    EXPECT_EQ(payload["orderId"], "order_1");
    EXPECT_EQ(payload["shiftId"], "2025-03-08");
    // Two Fish at 12.5 make 25.0. The amount equals the subtotal here, and wasPaid is false
    // because the order was never settled.
    EXPECT_EQ(payload["subtotal"], 25.0);
    EXPECT_EQ(payload["amount"], 25.0);
    EXPECT_EQ(payload["wasPaid"], false);
    EXPECT_EQ(payload["actorName"], "Ann");
    // The event and the order's row must give the same time, so both have to come from one reading
    // of the clock or from an unmoved one.
    EXPECT_EQ(payload["voidedAt"], voidedAt);
  }
}

TEST(SalesVisits, VoidRefusalsAndRepeats) {
  OpenDayFiles files;
  files.attach(dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}}), newVisit("session_1", "table_4"));
  struct Case {
    const char* id;
    const char* reason;
    std::optional<std::string> uid;
    const char* message;
  };
  // Blank counts as missing: a reason of two spaces is refused like an empty one, and a uid of one
  // space like no uid at all.
  const std::vector<Case> cases = {
      {"order_1", "  ", std::string("uid_ann"), "Give a reason for the void."},
      {"order_1", "sent back", std::nullopt, "Sign in again to void an order."},
      {"order_1", "sent back", std::string(" "), "Sign in again to void an order."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcomeOf(files.repo->voidOrderById(c.id, "Ann", c.reason, c.uid)).message, c.message);
  }
  // Checked before the valid void below, so a refused attempt that still wrote an event would be
  // seen.
  EXPECT_EQ(files.events("order_voided"), 0);

  // An unknown order is not an error: the call completes and says that nothing was voided.
  const auto missing = QCoro::waitFor(files.repo->voidOrderById("order_none", "Ann", "x", std::string("uid_ann")));
  EXPECT_EQ(missing, (VoidResult{false, VoidPrintOutcome::nothingToRecall}));
  ASSERT_TRUE(QCoro::waitFor(files.repo->voidOrderById("order_1", "Ann", "x", std::string("uid_ann"))).didVoid);
  // A repeat completes quietly as well, with didVoid false and no second event, so a caller may
  // send the same void again.
  const auto again = QCoro::waitFor(files.repo->voidOrderById("order_1", "Ann", "x", std::string("uid_ann")));
  EXPECT_FALSE(again.didVoid);
  EXPECT_EQ(files.events("order_voided"), 1);
}

TEST(SalesVisits, AnOrderOnAPaidBillCannotBeVoided) {
  OpenDayFiles files;
  const auto order = dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}});
  const auto visit = files.attach(order, newVisit("session_1", "table_4"));
  auto paidVisit = visit.copyWith(Instant::fromMicrosSinceEpoch(kTestStartMicros), "bill_session_1");
  // Settles the visit with its one order on the bill. From then on the order is part of a paid
  // record, and the void below is refused with a message instead of didVoid false.
  ASSERT_TRUE(outcomeOf(files.repo->markBillPaidAndClose(std::string("Sam"), billFor(visit, {order}), {order}, std::nullopt,
                                                         PaymentMethod::card, paidVisit, "2025-03-08",
                                                         std::string("uid_sam")))
                  .ok());
  EXPECT_EQ(outcomeOf(files.repo->voidOrderById("order_1", "Ann", "x", std::string("uid_ann"))).message,
            "This order is on a paid bill and can't be voided.");
}

TEST(SalesVisits, VoidingAnUnreadableOrderRecordsThatItCouldNotBeRead) {
  OpenDayFiles files;
  files.attach(dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}}), newVisit("session_1", "table_4"));
  // Damage both the body and the event the order could be read from.
  execRaw(*files.real, "DROP TRIGGER orders_identity_frozen");
  // Breaks both ways to the order's content: the body is no JSON, and submit_seq 999 leads to no
  // event whose payload could stand in for it.
  execRaw(*files.real, "UPDATE orders SET body = 'not json', submit_seq = 999 WHERE id = 'order_1'");
  const auto result = QCoro::waitFor(files.repo->voidOrderById("order_1", "Ann", "damaged", std::string("uid_ann")));
  EXPECT_TRUE(result.didVoid);
  const auto payload = nlohmann::json::parse(
      files.real->select("SELECT payload FROM fiscal_events WHERE kind = 'order_voided'").front().text("payload"));
  // The void still goes through and its event says that the order was unreadable. The amounts are
  // left out and not written as 0, which would look like a real figure.
  EXPECT_EQ(payload["unreadable"], true);
  EXPECT_FALSE(payload.contains("subtotal"));
  EXPECT_FALSE(payload.contains("amount"));
}

TEST(SalesVisits, LiveListsOfVisitsAndOrders) {
  OpenDayFiles files;
  // All four lists are watched before there is a visit or an order, so what they show later has to
  // arrive through change notices.
  auto open = collect(files.repo->watchOpenSessions("table session sync"));
  auto ofVisit = collect(files.repo->watchOrdersForSession("session_1", "table session"));
  auto ofDay = collect(files.repo->watchOrders("2025-03-08", "order sync"));
  auto unpaid = collect(files.repo->watchSubmittedOrders("order sync (unpaid)"));
  files.settle();
  files.attach(dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}}), newVisit("session_1", "table_4"));
  // This moves the clock but not the orders' submittedAt, which defaults to kTestStartMicros for
  // all three.
  files.clock().advance(1s);
  files.attach(dineInOrder("order_2", "T4", {{"Tea", 1, 2.0}}), newVisit("session_1", "table_4"));
  files.attach(dineInOrder("order_3", "T5", {{"Tea", 1, 2.0}}), newVisit("session_2", "table_5"));
  // Voids one of the two orders of session_1, to tell apart the lists that keep voided orders from
  // those that drop them.
  ASSERT_TRUE(QCoro::waitFor(files.repo->voidOrderById("order_2", "Ann", "x", std::string("uid_ann"))).didVoid);
  files.settle();
  ASSERT_EQ(open->values.back().size(), 2u);
  // A reference into the collected values: settling again while it is in use could add a value and
  // leave it dangling.
  const auto& visits = open->values.back();
  // Looked up by id, so the test doesn't depend on the order in which open visits are listed.
  const auto first = std::find_if(visits.begin(), visits.end(), [](const auto& v) { return v.id == "session_1"; });
  ASSERT_NE(first, visits.end());
  EXPECT_EQ(first->orderIds, std::vector<std::string>{"order_1"});  // the void is left out
  EXPECT_DOUBLE_EQ(first->total, 12.5);
  std::vector<std::string> ids;
  // The visit's own list keeps the voided order_2, although the visit's orderIds and total leave
  // it out.
  for (const auto& o : ofVisit->values.back()) ids.push_back(o.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"order_1", "order_2"}));
  // The day's list keeps all three orders, voided or not, while the unpaid list drops the void: 3
  // - 1 = 2.
  EXPECT_EQ(ofDay->values.back().size(), 3u);
  EXPECT_EQ(unpaid->values.back().size(), 2u);
  // The one-off reads must agree with the live lists: two open visits, and two orders for
  // session_1 with the void counted.
  EXPECT_EQ(QCoro::waitFor(files.repo->openSessions()).size(), 2u);
  EXPECT_EQ(QCoro::waitFor(files.repo->ordersForSession("session_1")).size(), 2u);
}

}  // namespace
}  // namespace quorvel::testing
