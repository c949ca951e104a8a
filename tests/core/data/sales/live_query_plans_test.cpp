// Every live query re-runs after each write to its tables, so none may read a whole table: its
// cost would grow with the restaurant's history. The statements are caught as they run and
// their plans checked, so the test follows the queries as they are written.
#include "sales_test_support.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace quorvel::testing {
namespace {

int captureStatement(unsigned type, void* context, void* statement, void* sqlText) {
  if (type != SQLITE_TRACE_STMT) return 0;
  const std::string sql = static_cast<const char*>(sqlText);
  if (sql.rfind("--", 0) == 0) return 0;  // a trigger's program
  (void)statement;
  static_cast<std::set<std::string>*>(context)->insert(sql);
  return 0;
}

// The plan lines of a statement that read a whole table.
std::vector<std::string> fullScans(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* plan = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr), SQLITE_OK) << sql;
  std::vector<std::string> scans;
  while (sqlite3_step(plan) == SQLITE_ROW) {
    const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
    if (detail.rfind("SCAN ", 0) != 0) continue;
    if (detail == "SCAN CONSTANT ROW") continue;  // a select of scalar subqueries
    if (detail.find("VIRTUAL TABLE") != std::string::npos) continue;  // json_each over one row's body
    // Reservations hold only the tables reserved now, never history.
    if (detail.rfind("SCAN table_reservations", 0) == 0) continue;
    scans.push_back(detail);
  }
  sqlite3_finalize(plan);
  return scans;
}

struct LiveQuery {
  const char* name;
  std::function<std::shared_ptr<void>(LocalSalesRepository&)> listen;
};

template <class T>
std::shared_ptr<void> listenTo(Stream<T> stream) {
  return collect(std::move(stream));
}

TEST(LiveQueryPlans, NoLiveQueryReadsAWholeTable) {
  SalesFiles files;
  ASSERT_TRUE(outcomeOf(files.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  QCoro::waitFor(files.repo->attachOrder(dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}}), newVisit("session_1", "table_4")));

  const std::vector<LiveQuery> queries = {
      {"open day", [](LocalSalesRepository& r) { return listenTo(r.watchOpenDay()); }},
      {"last cash out", [](LocalSalesRepository& r) { return listenTo(r.watchLastCashedOutDay()); }},
      {"cash out blockers", [](LocalSalesRepository& r) { return listenTo(r.watchCashOutBlockers()); }},
      {"table session sync", [](LocalSalesRepository& r) { return listenTo(r.watchOpenSessions("table session sync")); }},
      {"table session", [](LocalSalesRepository& r) { return listenTo(r.watchOrdersForSession("session_1", "table session")); }},
      {"order sync", [](LocalSalesRepository& r) { return listenTo(r.watchOrders("2025-03-08", "order sync")); }},
      {"order sync (unpaid)", [](LocalSalesRepository& r) { return listenTo(r.watchSubmittedOrders("order sync (unpaid)")); }},
      {"reserved tables", [](LocalSalesRepository& r) { return listenTo(r.watchReservedTables()); }},
      {"session bills", [](LocalSalesRepository& r) { return listenTo(r.watchBills("2025-03-08", "session bills")); }},
      {"unreadable records", [](LocalSalesRepository& r) { return listenTo(r.watchUnreadableRecords("2025-03-08")); }},
      {"newest event", [](LocalSalesRepository& r) { return listenTo(r.watchNewestEventAt()); }},
      {"item sales", [](LocalSalesRepository& r) { return listenTo(r.watchItemSalesMonth("2025-03")); }},
      {"export status", [](LocalSalesRepository& r) { return listenTo(r.watchExportStatus()); }},
      {"records notice", [](LocalSalesRepository& r) { return listenTo(r.watchRecordsNotice()); }},
      {"order sync (uncollected takeout)",
       [](LocalSalesRepository& r) { return listenTo(r.watchUncollectedTakeout("order sync (uncollected takeout)")); }},
      {"auto-print", [](LocalSalesRepository& r) { return listenTo(r.watchPrintJobs()); }},
      {"expired print jobs", [](LocalSalesRepository& r) { return listenTo(r.watchExpiredPrintJobs()); }},
      {"failed print alerts", [](LocalSalesRepository& r) { return listenTo(r.watchFailedPrintJobs()); }},
      {"held print alerts", [](LocalSalesRepository& r) { return listenTo(r.watchHeldPrintJobs()); }},
      {"print queue", [](LocalSalesRepository& r) { return listenTo(r.watchPrintQueue(std::string("2025-03-08"))); }},
      {"print queue (no open day)", [](LocalSalesRepository& r) { return listenTo(r.watchPrintQueue(std::nullopt)); }},
  };
  sqlite3* handle = files.real->connection().handle();
  for (const auto& query : queries) {
    SCOPED_TRACE(query.name);
    std::set<std::string> statements;
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, captureStatement, &statements);
    auto listening = query.listen(*files.repo);
    files.settle();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    EXPECT_FALSE(statements.empty());
    for (const auto& sql : statements) {
      EXPECT_EQ(fullScans(handle, sql), std::vector<std::string>{}) << sql;
    }
  }
}

// The dish counts read again after a sale and a void read only what changed.
TEST(LiveQueryPlans, DishCountsReadAgainReadOnlyWhatChanged) {
  SalesFiles files;
  ASSERT_TRUE(outcomeOf(files.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  QCoro::waitFor(files.repo->attachOrder(dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}}), newVisit("session_1", "table_4")));
  auto counts = collect(files.repo->watchItemSalesMonth("2025-03"));
  files.settle();
  sqlite3* handle = files.real->connection().handle();
  std::set<std::string> statements;
  sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, captureStatement, &statements);
  QCoro::waitFor(files.repo->attachOrder(dineInOrder("order_2", "T4", {{"Tea", 2, 2.0}}), newVisit("session_1", "table_4")));
  ASSERT_TRUE(QCoro::waitFor(files.repo->voidOrderById("order_1", "Sam", "x", std::string("uid_sam"))).didVoid);
  files.settle();
  sqlite3_trace_v2(handle, 0, nullptr, nullptr);
  EXPECT_EQ(counts->values.back(), (std::map<std::string, double>{{"menu_Tea", 2}}));
  int reads = 0;
  for (const auto& sql : statements) {
    if (sql.find("menu_item_id") == std::string::npos) continue;
    ++reads;
    EXPECT_EQ(fullScans(handle, sql), std::vector<std::string>{}) << sql;
  }
  EXPECT_EQ(reads, 2);  // the orders stored since, the orders voided since
}

}  // namespace
}  // namespace quorvel::testing
