// The sales repository on a young and on an old sales file: writing a table order and the first
// run of the live queries the ordering and tables screens listen to, on a file that already holds
// 1,000 orders against one that holds 200,000. The ratio large/small shows whether any of them
// costs more as the restaurant's history grows (target: under 1.50x).
//
// The history is written with the repository's own steps (events chained, rows the file's rules
// accept), in chunks of days, each one transaction: a realistic file without 200,000 fsyncs.

#include "core/data/sales/local_sales_repository.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/ledger/ledger_time.h"
#include "core/platform/clock.h"
#include "features/orders/services/session_bill_service.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

constexpr int kSmall = 1'000;
constexpr int kLarge = 200'000;
constexpr int kOrdersPerVisit = 4;
constexpr int kVisitsPerDay = 100;
constexpr int kOpenTables = 12;       // tables still eating on the open day
constexpr int kSettledToday = 20;     // visits already paid on the open day
constexpr int kDaysPerTransaction = 25;
const std::string kUid = "uid_ann";

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

Instant dayStart(const QDate& day) {
  return Instant::fromQDateTime(QDateTime(day, QTime(11, 0), Qt::UTC));
}

OrderModel tableOrder(const std::string& id, const std::string& visitId, const std::string& dayId, int table,
                      Instant at) {
  OrderModel order;
  order.id = id;
  order.tableId = "table_" + std::to_string(table);
  order.tableName = "Table " + std::to_string(table);
  order.tableLocation = "Main room";
  order.sessionId = visitId;
  order.shiftId = dayId;
  order.status = OrderStatus::submitted;
  order.createdAt = at;
  order.submittedAt = at;
  order.printStatus = OrderPrintStatus::printed;
  order.printRequestedAt = at;
  order.createdByUid = kUid;
  order.createdByName = "Ann";
  const char* dishes[] = {"Soup", "Fish", "Noodles"};
  for (int i = 0; i < 3; ++i) {
    OrderItemModel item;
    item.id = id + "_" + std::to_string(i);
    item.menuItemId = std::string("menu_") + dishes[i];
    item.name = dishes[i];
    item.category = "Mains";
    item.quantity = 1 + i % 2;
    item.basePrice = 4.5 + i;
    order.items.push_back(item);
  }
  return order;
}

// Fills a bill-paid visit the way settlement writes it: orders, the payment event, the paid
// bill, the orders marked paid and the visit closed.
struct HistoryWriter {
  LedgerDatabase& db;
  long long nextId = 0;

  std::string newId(const char* prefix) { return std::string(prefix) + std::to_string(++nextId); }

  std::vector<OrderModel> openVisit(const std::string& dayId, int table, Instant at, int orders) {
    const std::string visitId = newId("session_");
    db.prepare("INSERT INTO sessions (id, shift_id, table_id, status, opened_at, note) VALUES (?, ?, ?, 'open', ?, '')")
        .bindAll(visitId, dayId, "table_" + std::to_string(table), ledgerTimestamp(at))
        .run();
    std::vector<OrderModel> placed;
    for (int i = 0; i < orders; ++i) {
      placed.push_back(tableOrder(newId("order_"), visitId, dayId, table, at));
      LocalSalesRepository::insertOrder(db, placed.back(), fiscal_event_kind::kOrderSubmitted);
    }
    return placed;
  }

  void settle(const std::vector<OrderModel>& orders, const std::string& dayId, Instant at) {
    SessionBillModel bill;
    bill.id = newId("bill_");
    bill.sessionId = orders.front().sessionId;
    bill.tableId = orders.front().tableId;
    bill.tableName = orders.front().tableName;
    bill.items = SessionBillService::billLines(orders);
    bill.createdAt = at;
    bill.closedAt = at;
    bill.subtotal = SessionBillService::billableSubtotal(orders);
    bill.total = bill.subtotal;
    bill.currencyCode = "GBP";
    bill.currencySymbol = "\u00A3";
    for (const auto& order : orders) bill.orderIds.push_back(order.id);
    StoredMap map = bill.toMap();
    map["settlementStatus"] = "paid";
    map["paymentMethod"] = "card";
    map["paidByUid"] = kUid;
    map["paidByName"] = "Ann";
    const std::string paidAt = ledgerTimestamp(at);
    map["paidAt"] = paidAt;
    const std::int64_t seq = db.appendEvent(kUid, fiscal_event_kind::kBillPaid, map, bill.id);
    db.prepare(
          "INSERT INTO bills (id, shift_id, session_id, body, settlement_status, paid_by_uid, paid_by_name, paid_at, "
          "payment_method, paid_seq) VALUES (?, ?, ?, ?, 'paid', ?, ?, ?, 'card', ?)")
        .bindAll(bill.id, dayId, bill.sessionId, map.dump(), kUid, "Ann", paidAt, seq)
        .run();
    auto pay = db.prepare(
        "UPDATE orders SET status = 'paid', session_bill_id = ?, paid_by_uid = ?, paid_by_name = ?, paid_seq = ? "
        "WHERE id = ?");
    for (const auto& order : orders) {
      pay.reset();
      pay.bindAll(bill.id, kUid, "Ann", seq, order.id).run();
    }
    LocalSalesRepository::closeVisit(db, bill.sessionId, paidAt, bill.id);
  }

  void cashEvent(std::string_view kind, const std::string& dayId) {
    db.appendEvent(kUid, kind, {{"dayId", dayId}, {"uid", kUid}, {"actorName", "Ann"}}, dayId);
  }
};

// A sales file of `orders` orders: closed days of settled tables, then the open day with some
// tables paid and some still eating.
struct SalesFile {
  std::shared_ptr<LedgerDatabase> db;
  std::shared_ptr<LocalSalesRepository> repo;
  std::string openDay;
  std::string openVisit;
  long long written = 0;  // table orders written by the bench

  explicit SalesFile(int orders) {
    const QString path = folder().filePath(QStringLiteral("ledger-%1.sqlite").arg(orders));
    db = std::shared_ptr<LedgerDatabase>(LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", false));
    HistoryWriter writer{*db};
    const int today = kSettledToday * kOrdersPerVisit + kOpenTables * 2;
    const int historyDays = (orders - today + kOrdersPerVisit * kVisitsPerDay - 1) / (kOrdersPerVisit * kVisitsPerDay);
    int left = orders - today;
    const QDate first(2024, 1, 1);
    QElapsedTimer timer;
    timer.start();
    for (int day = 0; day < historyDays; day += kDaysPerTransaction) {
      db->transaction([&] {
        for (int d = day; d < std::min(historyDays, day + kDaysPerTransaction); ++d) {
          const QDate date = first.addDays(d);
          const std::string dayId = date.toString(Qt::ISODate).toStdString();
          const Instant at = dayStart(date);
          writer.cashEvent(fiscal_event_kind::kDayCashedIn, dayId);
          LocalSalesRepository::recordDay(*db, dayId, at);
          for (int v = 0; v < kVisitsPerDay && left > 0; ++v) {
            const int count = std::min(kOrdersPerVisit, left);
            left -= count;
            writer.settle(writer.openVisit(dayId, 1 + v % 30, at, count), dayId, at);
          }
          writer.cashEvent(fiscal_event_kind::kDayCashedOut, dayId);
        }
      });
    }
    const QDate date = first.addDays(historyDays);
    openDay = date.toString(Qt::ISODate).toStdString();
    db->transaction([&] {
      const Instant at = dayStart(date);
      writer.cashEvent(fiscal_event_kind::kDayCashedIn, openDay);
      LocalSalesRepository::recordDay(*db, openDay, at);
      for (int v = 0; v < kSettledToday; ++v) {
        writer.settle(writer.openVisit(openDay, 1 + v, at, kOrdersPerVisit), openDay, at);
      }
      for (int t = 0; t < kOpenTables; ++t) openVisit = writer.openVisit(openDay, 40 + t, at, 2).front().sessionId;
    });
    const auto stored = db->select("SELECT COUNT(*) AS n FROM orders").front().integer("n");
    std::fprintf(stderr, "sales file with %lld orders, %lld events written in %.1f s\n", (long long)stored,
                 (long long)db->eventCount(), timer.elapsed() / 1000.0);
    repo = std::make_shared<LocalSalesRepository>("biz_1", false, LedgerFuture::of(db), LedgerFuture::of(db));
  }
};

SalesFile& salesFile(int orders) {
  static std::map<int, std::unique_ptr<SalesFile>> files;
  auto& file = files[orders];
  if (!file) file = std::make_unique<SalesFile>(orders);
  return *file;
}

// A new table sits down and orders (timed); then it is cleared again (not timed), so the open
// tables stay as they were and only the history grows.
void BM_WriteTableOrder(benchmark::State& state) {
  auto& file = salesFile(int(state.range(0)));
  for (auto _ : state) {
    const std::string n = std::to_string(++file.written);
    TableSessionModel visit;
    visit.id = "session_bench_" + n;
    visit.tableId = "table_bench";
    visit.openedAt = Clock::current().now();
    OrderModel order = tableOrder("order_bench_" + n, visit.id, "", 99, visit.openedAt);
    order.shiftId.reset();
    order.printStatus = OrderPrintStatus::pending;
    auto attached = file.repo->attachOrder(order, visit);
    benchmark::DoNotOptimize(QCoro::waitFor(std::move(attached)));

    state.PauseTiming();
    QCoro::waitFor(file.repo->voidOrderById(order.id, std::string("Ann"), "bench", kUid));
    QCoro::waitFor(file.repo->closeSessionById(visit.id));
    QCoreApplication::processEvents();  // let the change notices go
    state.ResumeTiming();
  }
}

// Listening to a live query until its first value arrives: what a screen waits for, and what
// each re-run after a write costs.
template <class T>
void firstValue(benchmark::State& state, Stream<T> stream) {
  bool got = false;
  bool failed = false;
  auto subscription = stream.listen([&got](const T& value) {
    benchmark::DoNotOptimize(value);
    got = true;
  }, [&failed](const CaughtError&) { failed = true; });
  while (!got && !failed) QCoreApplication::processEvents();
  subscription.cancel();
  if (failed) state.SkipWithError("the live query failed");
}

void BM_WatchOpenSessions(benchmark::State& state) {
  auto& file = salesFile(int(state.range(0)));
  for (auto _ : state) firstValue(state, file.repo->watchOpenSessions("table session sync"));
}

void BM_WatchOrdersForSession(benchmark::State& state) {
  auto& file = salesFile(int(state.range(0)));
  for (auto _ : state) firstValue(state, file.repo->watchOrdersForSession(file.openVisit, "table session"));
}

void BM_WatchSubmittedOrders(benchmark::State& state) {
  auto& file = salesFile(int(state.range(0)));
  for (auto _ : state) firstValue(state, file.repo->watchSubmittedOrders("order sync (unpaid)"));
}

void BM_WatchBills(benchmark::State& state) {
  auto& file = salesFile(int(state.range(0)));
  for (auto _ : state) firstValue(state, file.repo->watchBills(file.openDay, "session bills"));
}

void BM_WatchOpenDay(benchmark::State& state) {
  auto& file = salesFile(int(state.range(0)));
  for (auto _ : state) firstValue(state, file.repo->watchOpenDay());
}

// Fixed iterations for the write, so both files grow by the same few orders.
BENCHMARK(BM_WriteTableOrder)->Arg(kSmall)->Arg(kLarge)->Iterations(300)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
#define QUORVEL_LIVE_QUERY_BENCH(name)                                                                            \
  BENCHMARK(name)->Arg(kSmall)->Arg(kLarge)->MinTime(0.5)->Repetitions(3)->ReportAggregatesOnly(true)->Unit( \
      benchmark::kMicrosecond)
QUORVEL_LIVE_QUERY_BENCH(BM_WatchOpenSessions);
QUORVEL_LIVE_QUERY_BENCH(BM_WatchOrdersForSession);
QUORVEL_LIVE_QUERY_BENCH(BM_WatchSubmittedOrders);
QUORVEL_LIVE_QUERY_BENCH(BM_WatchBills);
QUORVEL_LIVE_QUERY_BENCH(BM_WatchOpenDay);

// Keeps the median of each bench on each file and prints them side by side with the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.aggregate_name != "median") continue;
      const std::string& args = run.run_name.args;
      auto& figures = medians[run.run_name.function_name];
      if (args == std::to_string(kSmall)) figures.first = run.GetAdjustedRealTime();
      if (args == std::to_string(kLarge)) figures.second = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, std::pair<double, double>> medians;  // bench -> (small, large), microseconds
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\n%-26s %14s %16s %8s\n", "", "1,000 orders", "200,000 orders", "ratio");
  for (const auto& [name, figures] : reporter.medians) {
    if (figures.first <= 0 || figures.second <= 0) continue;
    std::printf("%-26s %11.1f us %13.1f us %7.2fx%s\n", name.c_str(), figures.first, figures.second,
                figures.second / figures.first, figures.second / figures.first < 1.5 ? "" : "  (target < 1.50x)");
  }
  return 0;
}
