// Where the repository meets its callers: operations that outlive the repository, and inputs a
// caller should never have sent.
#include "sales_test_support.h"

#include "core/data/sales/sales_csv_builder.h"
#include "core/data/sales/sales_file_census.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/providers/completer.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel::testing {
namespace {

// The open day for the tests below, in the strict YYYY-MM-DD form that the repository asks of a
// day.
constexpr const char* kDay = "2025-03-08";

// A repository whose file is still opening: the operation starts, the last owner drops the
// repository, then the file opens and the operation resumes. Run under AddressSanitizer, a
// resumed operation that reads the freed repository fails the test.
TEST(SalesRepositoryEdges, OperationsFinishAfterTheRepositoryIsDropped) {
  using Operation = std::function<QCoro::Task<void>(LocalSalesRepository&)>;
  struct Case {
    const char* name;
    // False only for cashIn, which has to find no day open.
    bool cashedIn;
    // Brings the file into the state the operation needs, through a repository that is already
    // open. Empty when the cash in is enough.
    std::function<void(SalesFiles&)> prepare;
    // A coroutine's captures live in its closure, not in its frame, so cases has to keep the
    // closures until each task has ended. The repository reference is good only for starting the
    // call: once the operation is suspended the repository is gone, and the lambda must not touch
    // it again.
    Operation run;
  };
  const auto visit = newVisit("session_1", "table_4");
  const auto order = dineInOrder("order_1", "T4", {{"Soup", 1, 4.5}});
  const auto attach = [visit, order](SalesFiles& files) { QCoro::waitFor(files.repo->attachOrder(order, visit)); };
  const std::vector<Case> cases{
      {"cashIn", false, {},
       [](LocalSalesRepository& repo) -> QCoro::Task<void> { co_await repo.cashIn(kDay, "Sam", "uid_sam"); }},
      {"attachOrder", true, {},
       [visit, order](LocalSalesRepository& repo) -> QCoro::Task<void> { co_await repo.attachOrder(order, visit); }},
      {"voidOrderById", true, attach,
       [](LocalSalesRepository& repo) -> QCoro::Task<void> {
         co_await repo.voidOrderById("order_1", std::string("Sam"), "wrong table", std::string("uid_sam"));
       }},
      {"closeSessionById", true,
       [attach](SalesFiles& files) {
         // Leaves a visit whose only order is voided, so nothing unpaid stands in the way of
         // closing it.
         attach(files);
         QCoro::waitFor(files.repo->voidOrderById("order_1", std::string("Sam"), "wrong table", std::string("uid_sam")));
       },
       [](LocalSalesRepository& repo) -> QCoro::Task<void> { co_await repo.closeSessionById("session_1"); }},
      {"setTableReserved", true, {},
       [](LocalSalesRepository& repo) -> QCoro::Task<void> { co_await repo.setTableReserved("table_4", true); }},
      {"markBillPaidAndClose", true, attach,
       [visit, order](LocalSalesRepository& repo) -> QCoro::Task<void> {
         // These locals live in the coroutine frame, so the arguments stay valid until the payment
         // has finished, even though the repository is dropped while it waits.
         auto closed = visit;
         closed.status = TableSessionStatus::closed;
         const std::vector<OrderModel> orders(1, order);
         const SessionBillModel bill = billFor(visit, orders);
         auto paying = repo.markBillPaidAndClose(std::string("Sam"), bill, orders, std::nullopt, PaymentMethod::card,
                                                 closed, std::string(kDay), std::string("uid_sam"));
         co_await std::move(paying);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SalesFiles files;
    if (c.cashedIn) {
      ASSERT_TRUE(outcomeOf(files.repo->cashIn(kDay, "Sam", "uid_sam")).ok());
    }
    if (c.prepare) c.prepare(files);
    const auto events = files.real->eventCount();
    // Both futures hang on this one completer, so neither file is there until complete() is
    // called.
    Completer<LedgerFuture::Database> opening;
    auto repo = std::make_shared<LocalSalesRepository>("biz_1", false, LedgerFuture(opening), LedgerFuture(opening));
    // A QCoro task runs at once up to its first suspension, so the call has entered the repository
    // and is waiting for the file before the next line drops the last owner.
    auto task = outcomeTask(c.run(*repo));
    repo.reset();
    opening.complete(files.real);
    const TaskOutcome outcome = QCoro::waitFor(std::move(task));
    EXPECT_TRUE(outcome.ok()) << outcome.message.value_or("");
    // A lower bound that suits every operation: it asks that no event was lost, not how many were
    // added.
    EXPECT_GE(files.real->eventCount(), events);
  }
}

TEST(SalesRepositoryEdges, ABillIsFiledOnlyUnderARealDay) {
  // Each text breaks the form in its own way: empty, month and day without a leading zero, a date
  // the calendar lacks, a day with a time, and a word.
  for (const std::string day : {"", "2025-3-8", "2025-02-30", "2025-03-08T10:00", "yesterday"}) {
    SCOPED_TRACE(day);
    SalesFiles files;
    // A real day is open, so the refusals below can only come from the day that is passed in.
    ASSERT_TRUE(outcomeOf(files.repo->cashIn(kDay, "Sam", "uid_sam")).ok());
    const auto visit = newVisit("session_1", "table_4");
    const auto order = dineInOrder("order_1", "T4", {{"Soup", 1, 4.5}});
    QCoro::waitFor(files.repo->attachOrder(order, visit));
    const auto bill = billFor(visit, {order});
    const auto draft = outcomeOf(files.repo->createOrUpdateBill(bill, {order}, day));
    EXPECT_EQ(draft.kind, "argument");
    EXPECT_EQ(draft.message.value_or(""), "dayId: not a YYYY-MM-DD day");
    auto closed = visit;
    closed.status = TableSessionStatus::closed;
    const auto paid = outcomeOf(files.repo->markBillPaidAndClose(std::string("Sam"), bill, {order}, std::nullopt,
                                                                 PaymentMethod::card, closed, day,
                                                                 std::string("uid_sam")));
    EXPECT_EQ(paid.kind, "argument");
    // Neither the draft nor the payment left a bill behind, so the day is checked before anything
    // is written or the write is undone.
    EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM bills"), 0);
    EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM fiscal_events WHERE kind = 'bill_paid'"), 0);
  }
}

TEST(SalesRepositoryEdges, ATableOrderIsNeitherPaidNorOnTheCounter) {
  struct Case {
    const char* name;
    // Changes one field of an order that is otherwise acceptable, so the refusal has a single
    // cause.
    std::function<void(OrderModel&)> spoil;
  };
  const std::vector<Case> cases{
      {"paid", [](OrderModel& order) { order.status = OrderStatus::paid; }},
      {"placed on the counter", [](OrderModel& order) { order.fulfilment = Fulfilment::placed; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SalesFiles files;
    ASSERT_TRUE(outcomeOf(files.repo->cashIn(kDay, "Sam", "uid_sam")).ok());
    auto order = dineInOrder("order_1", "T4", {{"Soup", 1, 4.5}});
    c.spoil(order);
    const auto outcome = outcomeOf(files.repo->attachOrder(order, newVisit("session_1", "table_4")));
    EXPECT_EQ(outcome.kind, "argument");
    EXPECT_EQ(outcome.message.value_or(""), "order: a table order is written unpaid, with no place on the counter");
    EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM orders"), 0);
    // Attaching an order can also create its visit, so the sessions table has to be as empty as
    // the orders table.
    EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM sessions"), 0);
    EXPECT_TRUE(QCoro::waitFor(files.repo->uncollectedTakeout()).empty());
  }
}

// The live reader and the file's read-only check read a day event's day by one rule.
TEST(SalesRepositoryEdges, ADayWithATimeIsNoDayForTheReaderEither) {
  SalesFiles files;
  // Appends the event directly and so gets round cashIn, with the time in the payload's day as
  // well as in the last argument.
  files.real->transaction([&] {
    files.real->appendEvent(std::string("uid_sam"), fiscal_event_kind::kDayCashedIn,
                            nlohmann::ordered_json{{"dayId", "2025-03-08T10:00:00"}}, "2025-03-08T10:00:00");
  });
  const auto outcome = outcomeOf(files.repo->attachOrder(dineInOrder("order_1", "T4", {{"Soup", 1, 4.5}}),
                                                         newVisit("session_1", "table_4")));
  // The text is not cut to its first ten characters, which would have given a usable 2025-03-08.
  EXPECT_EQ(outcome.kind, "format");
  EXPECT_EQ(outcome.message.value_or(""), "a Cash in event with no day");
  const auto openDay = collect(files.repo->watchOpenDay());
  files.settle();
  // The watcher gets an error and no value, so it can't mistake the unreadable event for a day
  // that isn't open.
  EXPECT_TRUE(openDay->values.empty());
  ASSERT_EQ(openDay->errors.size(), 1u);
}

// A row that can't even say what it is (no id) is reported and left off the sheet and the
// export; the rest still shows.
TEST(SalesRepositoryEdges, ARowWithoutAnIdIsReportedAndSkipped) {
  SalesFiles files;
  ASSERT_TRUE(outcomeOf(files.repo->cashIn(kDay, "Sam", "uid_sam")).ok());
  QCoro::waitFor(files.repo->attachOrder(dineInOrder("order_1", "T4", {{"Soup", 1, 4.5}}), newVisit("session_1", "table_4")));
  QCoro::waitFor(files.repo->attachOrder(dineInOrder("order_2", "T4", {{"Tea", 1, 2.0}}), newVisit("session_1", "table_4")));
  // The trigger guards the identity columns of an order, so it has to go before the next line can
  // clear the id.
  execRaw(*files.real, "DROP TRIGGER orders_identity_frozen");
  execRaw(*files.real, "UPDATE orders SET id = NULL WHERE id = 'order_2'");

  const std::string sheet = buildSalesCsv(*files.real, kDay);
  EXPECT_NE(sheet.find("order_1"), std::string::npos);
  const auto exported = outcomeOf(files.repo->exportRecords(true));
  EXPECT_TRUE(exported.ok()) << exported.message.value_or("");
  bool reported = false;
  // The missing id is written as null in the context. One matching report is enough; how many
  // there are, and in what order, is left open.
  for (const auto& report : files.reports) reported |= report.context == "ledger row: unreadable order null";
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace quorvel::testing
