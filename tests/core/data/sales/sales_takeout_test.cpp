/*
 * Follows takeout tickets from the paying write through the counter moves to the live list and the
 * cash out blockers. TakeoutFiles opens the day and wraps writing, moving and reading one stored
 * column, so a test can compare what the repository answers with what the orders table holds. A
 * ticket is written paid and placed, goes by way of ready to collected without adding events, and
 * leaves the uncollected list once collected or voided. A ticket can't be written before a cash
 * in. The damage tests drop triggers first and then alter rows directly.
 */
#include "sales_test_support.h"

#include "core/ledger/ledger_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// The time at which the test clock starts. Expected stamps are this plus the minutes a test has
// advanced.
const Instant kStart = Instant::fromMicrosSinceEpoch(kTestStartMicros);

struct TakeoutFiles : SalesFiles {
  TakeoutFiles() { EXPECT_TRUE(outcomeOf(repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok()); }

  // Lets a refusal out as an exception, so it suits tickets that are meant to be stored. Tests of
  // refused writes use outcomeOf.
  OrderModel write(const OrderModel& ticket) { return QCoro::waitFor(repo->writeTakeoutOrder(ticket)); }
  // Turns a refusal into an outcome whose kind and message can be compared, and doesn't throw it.
  TaskOutcome move(const std::string& id, Fulfilment target) {
    return outcomeOf(repo->setTakeoutFulfilmentById(id, target));
  }
  // A column name can't be bound as a parameter, so it is joined into the statement, while the id
  // is bound. The row has to exist, because front() is taken without a check.
  std::string column(const std::string& id, const std::string& name) {
    const auto rows = real->select("SELECT " + name + " AS v FROM orders WHERE id = ?", {id});
    const auto& value = rows.front()["v"];
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    // Reached by a value that is neither text nor an integer. The tests use it for columns that
    // were not filled in.
    return "NULL";
  }
  std::vector<std::string> uncollectedIds() {
    std::vector<std::string> ids;
    for (const auto& order : QCoro::waitFor(repo->uncollectedTakeout())) ids.push_back(order.id);
    // Sorted, so that a comparison doesn't depend on the order in which the repository lists the
    // tickets.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST(SalesTakeout, AWrittenTicketIsPaidByItsCreatorUnderTheOpenDayAndStoredOnce) {
  TakeoutFiles files;
  const auto ticket = takeoutTicket("order_1", {{"Noodles", 2, 7.5}});
  const auto stored = files.write(ticket);
  // The shift is the only field that differs: the ticket came without one and got the open day.
  EXPECT_EQ(stored, ticket.copyWith({.shiftId = std::string("2025-03-08")}));

  // Joined through submit_seq, so the event columns belong to the very event that stored this
  // order.
  const auto row = files.real->select(
      "SELECT o.status, o.fulfilment, o.session_id, o.submit_seq, o.paid_seq, o.paid_by_uid, o.paid_by_name, o.body, "
      "e.kind, e.actor_uid, e.ref_id, e.payload FROM orders o JOIN fiscal_events e ON e.seq = o.submit_seq "
      "WHERE o.id = 'order_1'");
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row.front().text("status"), "paid");
  EXPECT_EQ(row.front().text("fulfilment"), "placed");
  EXPECT_EQ(row.front().text("session_id"), "");
  EXPECT_EQ(row.front().integer("paid_seq"), row.front().integer("submit_seq"));  // one event pays and submits
  EXPECT_EQ(row.front().text("paid_by_uid"), "uid_sam");
  EXPECT_EQ(row.front().text("paid_by_name"), "Sam");
  EXPECT_EQ(row.front().text("kind"), "takeout_paid");
  EXPECT_EQ(row.front().text("actor_uid"), "uid_sam");
  EXPECT_EQ(row.front().text("ref_id"), "order_1");
  // Compared as parsed JSON, so spacing and key order don't matter. The row's body and its event
  // carry the same content.
  EXPECT_EQ(nlohmann::json::parse(row.front().text("body")), nlohmann::json::parse(row.front().text("payload")));

  // A second tap gives the stored ticket and charges nothing.
  const auto events = files.real->eventCount();
  // The same ticket object, still without a shift. The day and the payer checked below therefore
  // come from the stored order.
  const auto again = files.write(ticket);
  EXPECT_EQ(again.id, "order_1");
  EXPECT_EQ(again.shiftId, "2025-03-08");
  EXPECT_EQ(again.paidByUid, "uid_sam");  // read back from the row
  EXPECT_EQ(files.real->eventCount(), events);
  EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM orders"), 1);
  EXPECT_EQ(files.uncollectedIds(), std::vector<std::string>{"order_1"});
}

TEST(SalesTakeout, ATrainingTicketGoesToTheTrainingFileUnderTheRealOpenDay) {
  TakeoutFiles files;
  // The training repository was not cashed in itself; the open day comes from the real file.
  const auto stored = QCoro::waitFor(files.trainingRepo->writeTakeoutOrder(takeoutTicket("order_1", {{"Tea", 1, 2.0}})));
  EXPECT_EQ(stored.shiftId, "2025-03-08");
  EXPECT_EQ(countRows(*files.training, "SELECT COUNT(*) AS n FROM orders WHERE shift_id = '2025-03-08'"), 1);
  // The day's shift row is in the training file as well, next to the order that names it.
  EXPECT_EQ(countRows(*files.training, "SELECT COUNT(*) AS n FROM shifts WHERE id = '2025-03-08'"), 1);
  EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM orders"), 0);
}

TEST(SalesTakeout, WriteRefusalsLeaveNothingBehind) {
  struct Case {
    const char* name;
    bool cashIn;
    std::function<void(OrderModel&)> change;
    const char* kind;
    const char* message;
  };
  // Each case breaks one condition. A ticket without a shift takes the open day, but one that
  // names another day is refused and not refiled: 2025-03-07 against the open 2025-03-08 is a
  // state error. Only the closed day gives a friendly message; a wrong status or a missing place
  // is an argument error.
  const std::vector<Case> cases = {
      {"no open day", false, [](OrderModel&) {}, "friendly", "Cash in to start taking orders."},
      {"filed under another day", true, [](OrderModel& o) { o.shiftId = "2025-03-07"; }, "state",
       "Takeout ticket order_1 is filed under 2025-03-07, but the open day is 2025-03-08."},
      {"not paid", true, [](OrderModel& o) { o.status = OrderStatus::submitted; }, "argument",
       "order: a takeout ticket is written paid and placed on the counter"},
      {"no place on the counter", true, [](OrderModel& o) { o.fulfilment.reset(); }, "argument",
       "order: a takeout ticket is written paid and placed on the counter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The plain fixture, because TakeoutFiles would open the day and the first case needs it
    // closed.
    SalesFiles files;
    if (c.cashIn) { ASSERT_TRUE(outcomeOf(files.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok()); }
    auto ticket = takeoutTicket("order_1", {{"Tea", 1, 2.0}});
    c.change(ticket);
    // Counted after the cash in, whose own event must not look like a trace of the refused write.
    const auto events = files.real->eventCount();
    const auto outcome = outcomeOf(files.repo->writeTakeoutOrder(ticket));
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.message.value_or(""), c.message);
    EXPECT_EQ(files.real->eventCount(), events);
    EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM orders"), 0);
  }
}

// Every move from every place: the repository refuses before the file's own rules would, so a
// refusal is always the staff text, never the file's error.
TEST(SalesTakeout, CounterMoves) {
  // Where the ticket stands before the move that is tested. dineIn is a table order, which has no
  // place on the counter, and missing is an id that was never written.
  enum class Start { placed, ready, collected, voided, dineIn, missing };
  struct Case {
    Start start;
    Fulfilment target;
    const char* refusal;    // none when the move is allowed (or does nothing)
    // Null for the missing ticket, which has no row to read.
    const char* placeAfter;  // the stored fulfilment afterwards
  };
  constexpr const char* kVoided = "This ticket was voided. It can't be moved.";
  // Placed goes to ready, and ready goes to collected or back to placed. A move to the place a
  // ticket already has succeeds and changes nothing. Placed can't skip ready, and nothing leaves
  // collected. A voided ticket is refused even the place it already has, and a table order gets
  // the same text as a voided ticket.
  const std::vector<Case> cases = {
      {Start::placed, Fulfilment::ready, nullptr, "ready"},
      {Start::placed, Fulfilment::placed, nullptr, "placed"},
      {Start::placed, Fulfilment::collected, "This ticket is already placed. Try again.", "placed"},
      {Start::ready, Fulfilment::collected, nullptr, "collected"},
      {Start::ready, Fulfilment::placed, nullptr, "placed"},
      {Start::ready, Fulfilment::ready, nullptr, "ready"},
      {Start::collected, Fulfilment::collected, nullptr, "collected"},
      {Start::collected, Fulfilment::ready, "This ticket is already collected. Try again.", "collected"},
      {Start::collected, Fulfilment::placed, "This ticket is already collected. Try again.", "collected"},
      {Start::voided, Fulfilment::ready, kVoided, "placed"},
      {Start::voided, Fulfilment::placed, kVoided, "placed"},
      {Start::dineIn, Fulfilment::ready, kVoided, "NULL"},
      {Start::missing, Fulfilment::ready, "This ticket no longer exists.", nullptr},
  };
  TakeoutFiles files;
  int n = 0;
  for (const auto& c : cases) {
    // All cases share one file, so each takes its own id, order_1 to order_13 in the order of the
    // table.
    const std::string id = "order_" + std::to_string(++n);
    SCOPED_TRACE(id + " to " + enumName(c.target));
    switch (c.start) {
      case Start::placed:
        files.write(takeoutTicket(id, {{"Tea", 1, 2.0}}));
        break;
      case Start::ready:
        files.write(takeoutTicket(id, {{"Tea", 1, 2.0}}));
        ASSERT_TRUE(files.move(id, Fulfilment::ready).ok());
        break;
      case Start::collected:
        files.write(takeoutTicket(id, {{"Tea", 1, 2.0}}));
        // The starting place is reached through the repository's own moves, one step at a time,
        // since placed can't go straight to collected.
        ASSERT_TRUE(files.move(id, Fulfilment::ready).ok());
        ASSERT_TRUE(files.move(id, Fulfilment::collected).ok());
        break;
      case Start::voided:
        files.write(takeoutTicket(id, {{"Tea", 1, 2.0}}));
        // Voiding leaves the fulfilment alone, which is why the voided cases expect to find placed
        // afterwards.
        ASSERT_TRUE(outcomeOf(files.repo->voidOrderById(id, "Sam", "refund", std::string("uid_sam"))).ok());
        break;
      case Start::dineIn:
        QCoro::waitFor(files.repo->attachOrder(dineInOrder(id, "T1", {{"Tea", 1, 2.0}}), newVisit("session_" + id, "t1")));
        break;
      case Start::missing:
        break;
    }
    const auto outcome = files.move(id, c.target);
    // A refusal has to be of the friendly kind with exactly this text; an error raised by the file
    // itself would differ in kind or in message.
    if (c.refusal) {
      EXPECT_EQ(outcome.kind, "friendly");
      EXPECT_EQ(outcome.message.value_or(""), c.refusal);
    } else {
      EXPECT_TRUE(outcome.ok()) << outcome.message.value_or("");
    }
    if (c.placeAfter) { EXPECT_EQ(files.column(id, "fulfilment"), c.placeAfter); }
  }
}

TEST(SalesTakeout, MovesStampTheirTimesAndAMoveBackKeepsTheReadyTime) {
  TakeoutFiles files;
  files.write(takeoutTicket("order_1", {{"Tea", 1, 2.0}}));
  const auto events = files.real->eventCount();

  files.clock().advance(1min);
  ASSERT_TRUE(files.move("order_1", Fulfilment::ready).ok());
  files.clock().advance(1min);
  ASSERT_TRUE(files.move("order_1", Fulfilment::placed).ok());
  // Two minutes have passed, but the stamp still says minute 1: going back to placed neither
  // clears it nor renews it.
  EXPECT_EQ(files.column("order_1", "ready_at"), ledgerTimestamp(kStart.plus(1min)));
  files.clock().advance(1min);
  ASSERT_TRUE(files.move("order_1", Fulfilment::ready).ok());
  // Being ready a second time overwrites the first stamp, so minute 1 becomes minute 3.
  EXPECT_EQ(files.column("order_1", "ready_at"), ledgerTimestamp(kStart.plus(3min)));
  EXPECT_EQ(files.column("order_1", "collected_at"), "NULL");

  files.clock().advance(1min);
  ASSERT_TRUE(files.move("order_1", Fulfilment::collected).ok());
  // Collecting at minute 4 sets its own column and leaves the ready time at minute 3.
  EXPECT_EQ(files.column("order_1", "ready_at"), ledgerTimestamp(kStart.plus(3min)));
  EXPECT_EQ(files.column("order_1", "collected_at"), ledgerTimestamp(kStart.plus(4min)));
  EXPECT_EQ(files.real->eventCount(), events);  // counter moves are not sales
}

TEST(SalesTakeout, AMoveNeedsNoReadableBody) {
  TakeoutFiles files;
  files.write(takeoutTicket("order_1", {{"Tea", 1, 2.0}}));
  // Damage the body and its sealing event is still there; damage both so the order can't be built.
  execRaw(*files.real, "DROP TRIGGER orders_identity_frozen");
  // With no event at seq 999, the order can be rebuilt neither from its body nor from its event.
  execRaw(*files.real, "UPDATE orders SET body = 'not json', submit_seq = 999 WHERE id = 'order_1'");
  EXPECT_TRUE(files.uncollectedIds().empty());  // left out of lists, reported as damage
  // The move works from the row's own columns, so the ticket can still be handed out although its
  // content can't be read.
  EXPECT_TRUE(files.move("order_1", Fulfilment::ready).ok());
  EXPECT_EQ(files.column("order_1", "fulfilment"), "ready");
}

// A row the file's own events record, yet not found by id (an index that lost it, or a row gone
// past the file's rules), is damage: the operation fails as on a corrupt file and the file takes
// nothing more, never a refund or a move that "succeeds" by doing nothing. An id the events never
// saw is still an ordinary answer.
TEST(SalesTakeout, AnOrderTheEventsRecordButTheFileCannotFindIsDamage) {
  using Operation = std::function<TaskOutcome(TakeoutFiles&, const OrderModel&)>;
  // Every operation here looks an order up by its id. Each is run twice below, first with an id
  // the events never saw and then with one they record.
  const std::vector<std::pair<const char*, Operation>> operations{
      {"refund",
       [](TakeoutFiles& f, const OrderModel& o) {
         return outcomeOf(f.repo->voidOrderById(o.id, std::string("Sam"), "Wrong order", std::string("uid_sam")));
       }},
      {"counter move", [](TakeoutFiles& f, const OrderModel& o) { return f.move(o.id, Fulfilment::ready); }},
      {"print again", [](TakeoutFiles& f, const OrderModel& o) { return outcomeOf(f.repo->requestPrint({o}, 2min)); }},
      {"print claim", [](TakeoutFiles& f, const OrderModel& o) { return outcomeOf(f.repo->claimPrintJob(o, "dev", 2min)); }},
      {"mark printed", [](TakeoutFiles& f, const OrderModel& o) { return outcomeOf(f.repo->markPrintCompleted(o, "Sam")); }},
      {"cancel ticket", [](TakeoutFiles& f, const OrderModel& o) { return outcomeOf(f.repo->cancelPrintJobs({o})); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    // A new file for each operation, because damage, once found, stays with the open file.
    TakeoutFiles files;
    const OrderModel ticket = files.write(takeoutTicket("order_1", {{"Tea", 1, 2.0}}));
    const OrderModel unknown = takeoutTicket("order_9", {{"Tea", 1, 2.0}});
    // An unknown id may succeed or be refused, as the operation sees fit. The test asks only that
    // it isn't taken for damage.
    EXPECT_NE(operation(files, unknown).message, std::optional<std::string>("The sales file is damaged."));
    EXPECT_FALSE(files.real->isDamaged());

    // The names are all read before the first trigger is dropped, so the list doesn't change under
    // the loop. With every trigger gone, none can refuse the DELETE that follows.
    for (const auto& trigger : files.real->select("SELECT name FROM sqlite_master WHERE type = 'trigger'"))
      execRaw(*files.real, "DROP TRIGGER " + trigger.text("name"));
    // Only the row goes. The takeout_paid event still names order_1, and that contradiction is
    // what the operation has to notice.
    execRaw(*files.real, "DELETE FROM orders WHERE id = 'order_1'");
    const TaskOutcome outcome = operation(files, ticket);
    EXPECT_EQ(outcome.message, std::optional<std::string>("The sales file is damaged."));
    EXPECT_TRUE(files.real->isDamaged());
    // An id that has nothing to do with the lost row is refused too: the whole file stops taking
    // sales, not just the one ticket.
    EXPECT_FALSE(outcomeOf(files.repo->writeTakeoutOrder(takeoutTicket("order_2", {{"Tea", 1, 2.0}}))).ok());
  }
}

TEST(SalesTakeout, CollectedAndVoidedTicketsLeaveTheLiveListAndStopBlockingCashOut) {
  TakeoutFiles files;
  // Both watches start before the first ticket, so the empty list is seen first and the later
  // values show that the writes reach them.
  auto live = collect(files.repo->watchUncollectedTakeout("order sync (uncollected takeout)"));
  auto blockers = collect(files.repo->watchCashOutBlockers());
  files.settle();
  ASSERT_FALSE(live->values.empty());
  EXPECT_TRUE(live->values.back().empty());

  files.write(takeoutTicket("order_1", {{"Tea", 1, 2.0}}));
  files.write(takeoutTicket("order_2", {{"Tea", 1, 2.0}}));
  files.write(takeoutTicket("order_3", {{"Tea", 1, 2.0}}));
  ASSERT_TRUE(files.move("order_1", Fulfilment::ready).ok());
  files.settle();
  // The ready ticket still counts. It has not been handed over, so it stays on the list and keeps
  // blocking the cash out with the two placed ones.
  EXPECT_EQ(live->values.back().size(), 3u);
  EXPECT_EQ(blockers->values.back().takeout, 3);

  ASSERT_TRUE(files.move("order_1", Fulfilment::collected).ok());
  // Two ways off the list in one step: order_1 by being collected and order_2 by being voided,
  // which brings the three blockers down to one.
  ASSERT_TRUE(outcomeOf(files.repo->voidOrderById("order_2", "Sam", "refund", std::string("uid_sam"))).ok());
  files.settle();
  ASSERT_EQ(live->values.back().size(), 1u);
  EXPECT_EQ(live->values.back().front().id, "order_3");
  EXPECT_EQ(blockers->values.back().takeout, 1);
  // The single query has to agree with the live list.
  EXPECT_EQ(files.uncollectedIds(), std::vector<std::string>{"order_3"});
  // A watch can deliver an error beside its values, so good values alone would not show that each
  // change was read without trouble.
  EXPECT_TRUE(live->errors.empty());
}

}  // namespace
}  // namespace quorvel::testing
