#include "sales_test_support.h"

#include "core/data/sales/ledger_watch.h"
#include "core/errors/error_types.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// A live query that counts its reads and gives the number of reservations.
struct CountingQuery {
  std::shared_ptr<int> runs = std::make_shared<int>(0);
  std::shared_ptr<bool> fail = std::make_shared<bool>(false);
  std::function<std::int64_t(LedgerDatabase&)> query() const {
    return [runs = runs, fail = fail](LedgerDatabase& db) -> std::int64_t {
      ++*runs;
      if (*fail) throw SqliteException(1, "no such table: broken");
      return countRows(db, "SELECT COUNT(*) AS n FROM table_reservations");
    };
  }
};

void reserve(LedgerDatabase& db, const std::string& table) {
  db.transaction([&] {
    db.prepare("INSERT INTO table_reservations (table_id, reserved_at) VALUES (?, 'x')").bindAll(table).run();
  });
}

TEST(LedgerWatch, GivesAFirstValueAndOneReadPerBurstOfTriggers) {
  SalesFiles files;
  CountingQuery counting;
  auto seen = collect(watchLedgerQuery<std::int64_t>("reserved tables", counting.query(), LedgerFuture::of(files.real),
                                                     {"table_reservations"}));
  EXPECT_EQ(seen->values, std::vector<std::int64_t>{0});  // without any write
  // Ten writes 10 ms apart: one read, 40 ms after the last.
  for (int i = 0; i < 10; ++i) {
    reserve(*files.real, "table_" + std::to_string(i));
    QCoreApplication::processEvents();
    files.clock().advance(10ms);
  }
  EXPECT_EQ(*counting.runs, 1);
  files.clock().advance(29ms);
  QCoreApplication::processEvents();
  EXPECT_EQ(*counting.runs, 1);
  files.clock().advance(1ms);
  EXPECT_EQ(*counting.runs, 2);
  EXPECT_EQ(seen->values, (std::vector<std::int64_t>{0, 10}));
}

TEST(LedgerWatch, NoticesOfOtherTablesDoNotTriggerIt) {
  SalesFiles files;
  CountingQuery counting;
  auto seen = collect(watchLedgerQuery<std::int64_t>("orders only", counting.query(), LedgerFuture::of(files.real),
                                                     {"orders"}));
  files.real->transaction([&] {
    files.real->prepare("INSERT INTO bills (id, shift_id, session_id, body, settlement_status) VALUES ('b', 'd', 's', '{}', 'unpaid')")
        .run();
  });
  reserve(*files.real, "table_1");
  files.settle();
  EXPECT_EQ(*counting.runs, 1);
}

TEST(LedgerWatch, AFailedReadIsReportedAndTheStreamStaysOpen) {
  SalesFiles files;
  CountingQuery counting;
  *counting.fail = true;
  auto seen = collect(watchLedgerQuery<std::int64_t>("reserved tables", counting.query(), LedgerFuture::of(files.real),
                                                     {"table_reservations"}));
  EXPECT_EQ(seen->errors, std::vector<std::string>{"Couldn't read sales records."});
  ASSERT_EQ(files.reports.size(), 1u);
  EXPECT_EQ(files.reports[0].context, "reserved tables: query");
  EXPECT_EQ(files.reports[0].message, "no such table: broken");
  *counting.fail = false;
  reserve(*files.real, "table_1");
  files.settle();
  EXPECT_EQ(seen->values, std::vector<std::int64_t>{1});
  EXPECT_FALSE(seen->done);
}

TEST(LedgerWatch, AFailedOpenGivesItsOwnErrorOnceThenEnds) {
  SalesFiles files;
  CountingQuery counting;
  auto seen = collect(watchLedgerQuery<std::int64_t>(
      "open day", counting.query(),
      LedgerFuture::failed(CaughtError::of(FriendlyMessageException("These sales records are set aside."))),
      {"fiscal_events"}));
  QCoreApplication::processEvents();
  EXPECT_EQ(seen->errors, std::vector<std::string>{"These sales records are set aside."});
  EXPECT_TRUE(seen->done);
  EXPECT_EQ(*counting.runs, 0);
  EXPECT_TRUE(files.reports.empty());
}

TEST(LedgerWatch, CancellingWhileTheFileOpensLeavesNothingBehind) {
  SalesFiles files;
  CountingQuery counting;
  Completer<LedgerFuture::Database> opening;
  auto seen = collect(watchLedgerQuery<std::int64_t>("open day", counting.query(), LedgerFuture(opening),
                                                     {"table_reservations"}));
  seen->subscription.cancel();
  opening.complete(files.real);
  QCoreApplication::processEvents();
  reserve(*files.real, "table_1");
  files.settle();
  EXPECT_EQ(*counting.runs, 0);
  EXPECT_EQ(files.clock().pendingTimers(), 0);
  EXPECT_TRUE(seen->values.empty());
}

TEST(LedgerWatch, CancellingWithAReadPendingStopsItsTimer) {
  SalesFiles files;
  CountingQuery counting;
  auto seen = collect(watchLedgerQuery<std::int64_t>("reserved tables", counting.query(), LedgerFuture::of(files.real),
                                                     {"table_reservations"}));
  reserve(*files.real, "table_1");
  QCoreApplication::processEvents();
  EXPECT_EQ(files.clock().pendingTimers(), 1);
  seen->subscription.cancel();
  EXPECT_EQ(files.clock().pendingTimers(), 0);
  files.settle();
  EXPECT_EQ(*counting.runs, 1);
}

TEST(LedgerWatch, DisposingTheFileEndsTheQuery) {
  SalesFiles files;
  CountingQuery counting;
  auto seen = collect(watchLedgerQuery<std::int64_t>("reserved tables", counting.query(), LedgerFuture::of(files.real),
                                                     {"table_reservations"}));
  files.real->dispose();
  EXPECT_TRUE(seen->done);
  EXPECT_TRUE(seen->errors.empty());
}

}  // namespace
}  // namespace quorvel::testing
