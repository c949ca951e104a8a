/*
 * Checks what the repository reads back when rows are damaged or changed under it, and that live
 * lists agree with fresh reads. Tests write through the repository or with raw SQL on the open
 * file, call settle so that the watchers run, then look at the last value collected. An order is
 * read from its row's body, or failing that from the event its submit_seq points to; if neither
 * can be read, it is left out and listed as unreadable.
 */
#include "sales_test_support.h"

#include "core/ledger/ledger_exceptions.h"

#include "core/ledger/ledger_time.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// One cashed-in day with a single visit at table_4 that holds two orders. Both orders are attached
// with the same visit id, so the second joins the visit the first one opened.
struct DayWithOrders : SalesFiles {
  DayWithOrders() {
    EXPECT_TRUE(outcomeOf(repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
    QCoro::waitFor(repo->attachOrder(dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}}), newVisit("session_1", "table_4")));
    QCoro::waitFor(repo->attachOrder(dineInOrder("order_2", "T4", {{"Tea", 2, 2.0}}), newVisit("session_1", "table_4")));
    // These triggers would refuse the raw updates the tests use to damage rows, so they are
    // dropped once the rows are in.
    execRaw(*real, "DROP TRIGGER orders_identity_frozen");
    execRaw(*real, "DROP TRIGGER sessions_identity_frozen");
  }
  std::vector<std::string> orderIds() {
    std::vector<std::string> ids;
    for (const auto& order : QCoro::waitFor(repo->ordersForSession("session_1"))) ids.push_back(order.id);
    return ids;
  }
  std::vector<std::string> reportContexts() {
    std::vector<std::string> contexts;
    for (const auto& report : reports) contexts.push_back(report.context);
    return contexts;
  }
};

TEST(SalesReads, ADamagedBodyIsReadFromItsSealedEventWithTheRowsLiveColumns) {
  DayWithOrders files;
  // The body is broken but submit_seq is left alone, so the sealed event can still be found. The
  // print status is changed in the same step to show which of the two sources wins.
  execRaw(*files.real, "UPDATE orders SET body = 'not json', print_status = 'printed' WHERE id = 'order_1'");
  const auto orders = QCoro::waitFor(files.repo->ordersForSession("session_1"));
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].id, "order_1");
  EXPECT_EQ(orders[0].items.vector().at(0).name, "Fish");
  EXPECT_EQ(orders[0].printStatus, OrderPrintStatus::printed);  // the live column, not the sealed one
  EXPECT_EQ(files.reportContexts(), std::vector<std::string>{"ledger row: order order_1, read from its sealed event"});
  QCoro::waitFor(files.repo->ordersForSession("session_1"));
  EXPECT_EQ(files.reports.size(), 1u);  // once per open file
}

TEST(SalesReads, ARowWithNoReadableSourceIsLeftOutAndListedAsUnreadable) {
  DayWithOrders files;
  // Takes away both sources: the body is valid JSON with none of an order's fields, and no event
  // has the number 999.
  execRaw(*files.real, "UPDATE orders SET body = '{}', submit_seq = 999 WHERE id = 'order_1'");
  EXPECT_EQ(files.orderIds(), std::vector<std::string>{"order_2"});
  EXPECT_EQ(files.reportContexts(), std::vector<std::string>{"ledger row: order order_1"});
  const auto visits = QCoro::waitFor(files.repo->openSessions());
  ASSERT_EQ(visits.size(), 1u);
  // The visit itself is still readable, so it stays in the list and names only the order that can
  // be read.
  EXPECT_EQ(visits[0].orderIds, std::vector<std::string>{"order_2"});
  // Reading the open visits met the same damaged order again, yet added no second report.
  EXPECT_EQ(files.reports.size(), 1u);

  auto unreadable = collect(files.repo->watchUnreadableRecords("2025-03-08"));
  files.settle();
  ASSERT_EQ(unreadable->values.size(), 1u);
  ASSERT_EQ(unreadable->values[0].size(), 1u);
  const auto& record = unreadable->values[0][0];
  EXPECT_EQ(record.kind, UnreadableRecordKind::order);
  EXPECT_EQ(record.id, "order_1");
  // With no body and no event, what is listed here comes from the row's own columns.
  EXPECT_EQ(record.status, "submitted");
  EXPECT_EQ(record.tableId, "table_4");
  EXPECT_EQ(record.seq, 999);
  EXPECT_EQ(record.at, std::nullopt);  // no event 999
  EXPECT_TRUE(record.canVoid());

  // A takeout row is listed as takeout; a visit with a blank table as a table visit.
  execRaw(*files.real, "DROP TRIGGER orders_fulfilment_moves");
  // A fulfilment value is what makes the row count as takeout, though it was written as a dine-in
  // order.
  execRaw(*files.real, "UPDATE orders SET fulfilment = 'ready' WHERE id = 'order_1'");
  // A blank table makes the visit itself unreadable, so it joins the order in this list and drops
  // out of the open visits.
  execRaw(*files.real, "UPDATE sessions SET table_id = ' ' WHERE id = 'session_1'");
  files.settle();
  const auto& records = unreadable->values.back();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, UnreadableRecordKind::takeout);
  EXPECT_EQ(records[0].fulfilment, "ready");
  EXPECT_EQ(records[1].kind, UnreadableRecordKind::tableVisit);
  EXPECT_EQ(records[1].tableId, " ");
  // The visit's opening time can still be given. The test never moves the clock, so it equals the
  // start time.
  EXPECT_EQ(records[1].at, Instant::fromMicrosSinceEpoch(kTestStartMicros));
  EXPECT_FALSE(records[1].canVoid());
  EXPECT_TRUE(QCoro::waitFor(files.repo->openSessions()).empty());
}

// A row damaged while the file is open is reported once; the next open reads the whole history
// back and refuses the file.
TEST(SalesReads, ARowDamagedWhileOpenIsReportedOnceAndTheFileRefusedAtItsNextOpen) {
  auto files = std::make_unique<DayWithOrders>();
  execRaw(*files->real, "UPDATE orders SET body = '{}', submit_seq = 999 WHERE id = 'order_1'");
  files->orderIds();
  files->orderIds();
  EXPECT_EQ(files->reports.size(), 1u);
  const QString path = files->path("real.sqlite");
  // The first handle has to be closed before the same path is opened again.
  files->real->dispose();
  // The read above could leave the bad row out and go on, but an open checks the history against
  // the rows and throws.
  EXPECT_THROW(LedgerDatabase::open(path, "1.0.0", "biz_1", "reg_1", false), DamagedLedgerFileException);
}

// Live order lists keep the orders they built between reads; after every change they must read
// as a fresh read of the file does.
TEST(SalesReads, LiveOrderListsKeptBetweenReadsMatchAFreshRead) {
  DayWithOrders files;
  // Both watchers listen through all the steps, so what they keep from one step is carried into
  // the next.
  auto kept = collect(files.repo->watchOrdersForSession("session_1", "table session"));
  auto visits = collect(files.repo->watchOpenSessions("open sessions"));
  files.settle();
  // The steps build on each other: order_2 is read from its event from the third step on, and
  // order_1 is unreadable from the fourth.
  const struct {
    const char* step;
    std::function<void()> change;
  } steps[] = {
      {"a live column moves", [&] { execRaw(*files.real, "UPDATE orders SET print_status = 'printed' WHERE id = 'order_1'"); }},
      {"a body changed in place", [&] {
         // Changes the note inside the body and no other column, so a list that noticed only
         // changes in the live columns would keep the old order.
         execRaw(*files.real, "UPDATE orders SET body = json_set(body, '$.note', 'No salt') WHERE id = 'order_2'");
       }},
      {"a body damaged: read from its sealed event",
       [&] { execRaw(*files.real, "UPDATE orders SET body = 'not json' WHERE id = 'order_2'"); }},
      {"a row no longer readable", [&] {
         execRaw(*files.real, "UPDATE orders SET body = '{}', submit_seq = 999 WHERE id = 'order_1'");
       }},
      {"an order added", [&] {
         QCoro::waitFor(files.repo->attachOrder(dineInOrder("order_3", "T4", {{"Cake", 1, 4.0}}),
                                                newVisit("session_1", "table_4")));
       }},
      {"an order voided", [&] {
         // A failed ASSERT returns from this lambda only; the loop goes on to its own checks.
         ASSERT_TRUE(QCoro::waitFor(files.repo->voidOrderById("order_3", "Sam", "x", std::string("uid"))).didVoid);
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.change();
    files.settle();
    ASSERT_FALSE(kept->values.empty());
    EXPECT_EQ(kept->values.back(), QCoro::waitFor(files.repo->ordersForSession("session_1")));
    ASSERT_FALSE(visits->values.empty());
    // The visits are compared as well, since they carry order ids that change when an order is
    // added, voided or no longer readable.
    EXPECT_EQ(visits->values.back(), QCoro::waitFor(files.repo->openSessions()));
  }
  EXPECT_TRUE(kept->errors.empty());
}

TEST(SalesReads, UnreadablePaidBillsNameTheirPayment) {
  DayWithOrders files;
  const auto orders = QCoro::waitFor(files.repo->ordersForSession("session_1"));
  auto visit = QCoro::waitFor(files.repo->openSessions()).at(0);
  // The name is given with spaces around it; the record checked below carries it without them.
  ASSERT_TRUE(outcomeOf(files.repo->markBillPaidAndClose(std::string(" Sam "), billFor(visit, orders), orders, std::nullopt,
                                                         PaymentMethod::card, visit.copyWith(visit.openedAt, "bill_session_1"),
                                                         "2025-03-08", std::string("uid_sam")))
                  .ok());
  execRaw(*files.real, "DROP TRIGGER bills_paid_frozen");
  // Needs no WHERE, since the file holds a single bill. The body no longer parses and paid_seq
  // points to no event, so neither can supply the payment.
  execRaw(*files.real, "UPDATE bills SET body = 'x', paid_seq = 999");
  auto unreadable = collect(files.repo->watchUnreadableRecords("2025-03-08"));
  files.settle();
  ASSERT_EQ(unreadable->values.back().size(), 1u);
  const auto& bill = unreadable->values.back()[0];
  EXPECT_EQ(bill.kind, UnreadableRecordKind::bill);
  EXPECT_EQ(bill.status, "paid");
  EXPECT_EQ(bill.paymentMethod, "card");
  EXPECT_EQ(bill.who, "Sam");
  EXPECT_EQ(bill.tableId, "table_4");
  EXPECT_EQ(bill.seq, 999);
}

TEST(SalesReads, ItemSalesOfAMonthCountLiveOrdersOfThatMonthOnly) {
  SalesFiles files;
  auto sales = collect(files.repo->watchItemSalesMonth("2025-03"));
  files.settle();
  EXPECT_TRUE(sales->values.back().empty());
  // Days of two months, opened past Cash Out's checks (the tables stay open).
  const auto attach = [&](const char* day, const char* id, std::vector<std::tuple<std::string, std::int64_t, double>> lines) {
    // Appends the event that opens a day directly, so days of different months can follow one
    // another while earlier tables are still open.
    files.real->transaction([&] {
      files.real->appendEvent(std::string("uid"), "day_cashed_in", nlohmann::ordered_json{{"dayId", day}}, day);
    });
    QCoro::waitFor(files.repo->attachOrder(dineInOrder(id, "T1", lines), newVisit(std::string("s_") + id, "table_1")));
  };
  attach("2025-03-01", "o1", {{"Fish", 2, 1.0}, {"Tea", 1, 1.0}});
  attach("2025-03-31", "o2", {{"Fish", 1, 1.0}});
  attach("2025-04-01", "o3", {{"Fish", 5, 1.0}});
  attach("2025-03-15", "o4", {{"Cake", 3, 1.0}});
  ASSERT_TRUE(QCoro::waitFor(files.repo->voidOrderById("o4", "Sam", "x", std::string("uid"))).didVoid);
  files.settle();
  // Fish is 2 from 1 March and 1 from 31 March, so both ends of the month count and the 5 from 1
  // April do not. The voided Cake is missing altogether and not listed as 0.
  EXPECT_EQ(sales->values.back(), (std::map<std::string, double>{{"menu_Fish", 3}, {"menu_Tea", 1}}));

  // Reservations and print columns do not re-run it; only sale events do.
  const auto runs = sales->values.size();
  ASSERT_TRUE(outcomeOf(files.repo->setTableReserved("table_1", true)).ok());
  execRaw(*files.real, "UPDATE orders SET print_status = 'printed' WHERE status <> 'cancelled'");
  files.settle();
  EXPECT_EQ(sales->values.size(), runs);
}

// The counts are kept between reads (a sale adds its lines, a void takes them away): after each
// step the live counts must equal a fresh read of the month.
TEST(SalesReads, ItemSalesKeptLiveMatchAFreshReadAfterEveryChange) {
  SalesFiles files;
  const auto openDay = [&](const char* day) {
    files.real->transaction([&] {
      files.real->appendEvent(std::string("uid"), "day_cashed_in", nlohmann::ordered_json{{"dayId", day}}, day);
    });
  };
  const auto sell = [&](const char* id, std::vector<std::tuple<std::string, std::int64_t, double>> lines) {
    QCoro::waitFor(files.repo->attachOrder(dineInOrder(id, "T1", lines), newVisit(std::string("s_") + id, "table_1")));
  };
  const auto voidOrder = [&](const char* id) {
    ASSERT_TRUE(QCoro::waitFor(files.repo->voidOrderById(id, "Sam", "x", std::string("uid"))).didVoid) << id;
  };
  openDay("2025-03-01");
  sell("before", {{"Soup", 4, 1.0}});
  // Sold and voided before anyone listens: the first count has to leave it out and start from the
  // 4 Soup of the other order.
  sell("voided_before", {{"Soup", 1, 1.0}});
  voidOrder("voided_before");
  auto kept = collect(files.repo->watchItemSalesMonth("2025-03"));
  files.settle();

  using Counts = std::map<std::string, double>;
  // The counts are the month's whole totals after a step, not the difference it makes. After o1
  // and o2, Fish is 2 + 1 = 3; voiding o1 brings it back to 1 and removes Tea. Steps joined by a
  // comma make both changes before the watcher runs, so a sale and its void must cancel out within
  // one update.
  const struct {
    const char* step;
    std::function<void()> change;
    Counts counts;
  } steps[] = {
      {"a sale adds its lines", [&] { sell("o1", {{"Fish", 2, 1.0}, {"Tea", 1, 1.0}}); },
       {{"menu_Soup", 4}, {"menu_Fish", 2}, {"menu_Tea", 1}}},
      {"two sales in one wait", [&] { sell("o2", {{"Fish", 1, 1.0}}), sell("o3", {{"Cake", 3, 1.0}}); },
       {{"menu_Soup", 4}, {"menu_Fish", 3}, {"menu_Tea", 1}, {"menu_Cake", 3}}},
      {"a counted order voided", [&] { voidOrder("o1"); }, {{"menu_Soup", 4}, {"menu_Fish", 1}, {"menu_Cake", 3}}},
      {"sold and voided in one wait", [&] { sell("o4", {{"Pie", 2, 1.0}}), voidOrder("o4"); },
       {{"menu_Soup", 4}, {"menu_Fish", 1}, {"menu_Cake", 3}}},
      {"a paid takeout", [&] { QCoro::waitFor(files.repo->writeTakeoutOrder(takeoutTicket("t1", {{"Tea", 2, 1.0}}))); },
       {{"menu_Soup", 4}, {"menu_Fish", 1}, {"menu_Cake", 3}, {"menu_Tea", 2}}},
      {"the takeout voided, its dish gone", [&] { voidOrder("t1"); }, {{"menu_Soup", 4}, {"menu_Fish", 1}, {"menu_Cake", 3}}},
      {"another month's sale", [&] { openDay("2025-04-01"), sell("o5", {{"Fish", 5, 1.0}}); },
       {{"menu_Soup", 4}, {"menu_Fish", 1}, {"menu_Cake", 3}}},
      {"another month's void", [&] { voidOrder("o5"); }, {{"menu_Soup", 4}, {"menu_Fish", 1}, {"menu_Cake", 3}}},
      {"the month's last order of a dish voided", [&] { voidOrder("o3"); }, {{"menu_Soup", 4}, {"menu_Fish", 1}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.change();
    files.settle();
    ASSERT_FALSE(kept->values.empty());
    EXPECT_EQ(kept->values.back(), step.counts);
    // A new watcher has no earlier counts to add to, so its first value is the month counted anew.
    auto fresh = collect(files.repo->watchItemSalesMonth("2025-03"));
    files.settle();
    // Exactly one value, so the first one compared below is also the final one.
    ASSERT_EQ(fresh->values.size(), 1u);
    EXPECT_EQ(fresh->values.front(), kept->values.back());
  }
  EXPECT_TRUE(kept->errors.empty());
}

TEST(SalesReads, NewestEventTimeFollowsTheChain) {
  SalesFiles files;
  auto newest = collect(files.repo->watchNewestEventAt());
  files.settle();
  ASSERT_EQ(newest->values.size(), 1u);
  EXPECT_EQ(newest->values[0], Instant::fromMicrosSinceEpoch(kTestStartMicros));  // the genesis event
  // Moves the clock so that the cash-in cannot share its time with the first event.
  files.clock().advance(1h);
  // The clock moves only when told to, so the event written next gets exactly this time.
  const Instant cashInAt = files.clock().now();
  ASSERT_TRUE(outcomeOf(files.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  files.settle();
  EXPECT_EQ(newest->values.back(), cashInAt);
}

}  // namespace
}  // namespace quorvel::testing
