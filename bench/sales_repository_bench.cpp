// The sales repository on a young and on an old sales file: writing a table order and the first
// run of the live queries the ordering and tables screens listen to, on a file that already holds
// 1,000 orders against one that holds 200,000, interleaved. The ratio large/small shows whether
// any of them costs more as the restaurant's history grows (target: at most 1.50x). Each query on
// the large file is also measured against the same read written bare on a read-only connection
// of its own: the rows selected with the same conditions, each stored body parsed into its record
// (targets beside each query in main; ours also runs the read as a live query across the event
// loop, keeps what it built for the next run and reports a damaged row instead of failing the
// list). Then the open of the large file against a bare open and SQLite's full integrity check.
//
// The history is written with the repository's own steps (events chained, rows the file's rules
// accept), in chunks of days, each one transaction: a realistic file without 200,000 fsyncs.

#include "interleaved.h"
#include "sales_history.h"

#include "core/data/sales/local_sales_repository.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/ledger/ledger_time.h"
#include "core/platform/clock.h"
#include "core/platform/sqlite_database.h"
#include "core/sales_domain/stored_fields.h"
#include "features/orders/services/session_bill_service.h"
#include "support/order_fixtures.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

using namespace quorvel;

namespace {

constexpr int kSmall = 1'000;
// A smoke run writes a small history: the large file takes minutes unoptimised.
const int kLarge = bench::sized(200'000, 2'000);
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
  OrderModel order = testing::submittedTableOrder(
      id, "Table " + std::to_string(table), at, kUid, "Ann",
      {{"Soup", "Mains", 1, 4.5}, {"Fish", "Mains", 2, 5.5}, {"Noodles", "Mains", 1, 6.5}});
  order.tableId = "table_" + std::to_string(table);
  order.tableLocation = "Main room";
  order.sessionId = visitId;
  order.shiftId = dayId;
  order.printStatus = OrderPrintStatus::printed;
  return order;
}

// A sales file of `orders` orders: closed days of settled tables, then the open day with some
// tables paid and some still eating.
struct SalesFile {
  std::shared_ptr<LedgerDatabase> db;
  std::shared_ptr<LocalSalesRepository> repo;
  std::string openDay;
  std::string openVisit;
  long long written = 0;  // table orders written by the bench
  QString path;

  explicit SalesFile(int orders) : path(folder().filePath(QStringLiteral("ledger-%1.sqlite").arg(orders))) {
    db = std::shared_ptr<LedgerDatabase>(LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", false));
    bench::HistoryWriter writer{*db, kUid, "Ann", tableOrder};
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
bench::Side writeTableOrder(const char* name, SalesFile& file) {
  auto last = std::make_shared<std::pair<std::string, std::string>>();  // order, visit
  return {name,
          [&file, last] {
            const std::string n = std::to_string(++file.written);
            TableSessionModel visit;
            visit.id = "session_bench_" + n;
            visit.tableId = "table_bench";
            visit.openedAt = Clock::current().now();
            OrderModel order = tableOrder("order_bench_" + n, visit.id, "", 99, visit.openedAt);
            order.shiftId.reset();
            order.printStatus = OrderPrintStatus::pending;
            QCoro::waitFor(file.repo->attachOrder(order, visit));
            *last = {order.id, visit.id};
          },
          [&file, last] {
            QCoro::waitFor(file.repo->voidOrderById(last->first, std::string("Ann"), "bench", kUid));
            QCoro::waitFor(file.repo->closeSessionById(last->second));
            QCoreApplication::processEvents();  // let the change notices go
          }};
}

// Listening to a live query until its first value arrives: what a screen waits for, and what
// each re-run after a write costs.
template <class T>
bench::Side firstValue(const char* name, std::function<Stream<T>()> open) {
  return {name,
          [open] {
            bool got = false;
            bool failed = false;
            auto subscription = open().listen([&got](const T&) { got = true; }, [&failed](const CaughtError&) { failed = true; });
            while (!got && !failed) QCoreApplication::processEvents();
            subscription.cancel();
            if (failed) {
              std::fprintf(stderr, "the live query failed\n");
              std::exit(1);
            }
          },
          {}};
}

// Reads written bare on a read-only connection of their own, each statement prepared once.
struct BareReads {
  SqliteDatabase db;
  std::map<std::string, SqliteStatement> prepared;
  explicit BareReads(const QString& path) : db(SqliteDatabase::open(path, SqliteOpenMode::ReadOnly)) {}

  SqliteStatement& statement(const std::string& sql) {
    auto found = prepared.find(sql);
    if (found == prepared.end()) found = prepared.emplace(sql, db.prepare(sql)).first;
    found->second.reset();
    return found->second;
  }

  static OrderModel orderOf(const SqliteStatement& row, int at) {
    StoredMap map = StoredMap::parse(row.columnText(at));
    map["status"] = row.columnText(at + 1);
    return OrderModel::fromMap(map);
  }
  std::vector<OrderModel> orders(const std::string& condition, const std::string& parameter = {}) {
    auto& select = statement("SELECT body, status FROM orders WHERE " + condition);
    if (!parameter.empty()) select.bindAll(parameter);
    std::vector<OrderModel> read;
    while (select.step()) read.push_back(orderOf(select, 0));
    return read;
  }
  // The open visits with their orders' ids and totals, the orders read in one join.
  std::vector<TableSessionModel> openVisits() {
    std::vector<TableSessionModel> visits;
    std::unordered_map<std::string, std::size_t> at;
    auto& select = statement("SELECT id, table_id, note FROM sessions WHERE status = 'open'");
    while (select.step()) {
      TableSessionModel visit;
      visit.id = select.columnText(0);
      visit.tableId = select.columnText(1);
      visit.note = select.columnText(2);
      at.emplace(visit.id, visits.size());
      visits.push_back(std::move(visit));
    }
    auto& orders = statement(
        "SELECT orders.session_id, orders.body, orders.status FROM orders JOIN sessions ON sessions.id = "
        "orders.session_id WHERE sessions.status = 'open' AND orders.status <> 'cancelled'");
    while (orders.step()) {
      TableSessionModel& visit = visits[at.at(orders.columnText(0))];
      const OrderModel order = orderOf(orders, 1);
      visit.orderIds.push_back(order.id);
      visit.total += order.grandTotal();
    }
    return visits;
  }
  std::vector<SessionBillModel> bills(const std::string& dayId) {
    auto& select = statement("SELECT body, settlement_status FROM bills WHERE shift_id = ?");
    select.bindAll(dayId);
    std::vector<SessionBillModel> read;
    while (select.step()) {
      StoredMap map = StoredMap::parse(select.columnText(0));
      map["settlementStatus"] = select.columnText(1);
      read.push_back(SessionBillModel::fromMap(map));
    }
    return read;
  }
  // The newest day event's day when it is a cash-in, and who cashed in.
  std::optional<std::pair<std::string, std::string>> openDay() {
    auto& select = statement(
        "SELECT kind, ref_id, payload FROM fiscal_events WHERE seq = MAX("
        "COALESCE((SELECT MAX(seq) FROM fiscal_events WHERE kind = ?1), 0), "
        "COALESCE((SELECT MAX(seq) FROM fiscal_events WHERE kind = ?2), 0))");
    select.bindAll(std::string(fiscal_event_kind::kDayCashedIn), std::string(fiscal_event_kind::kDayCashedOut));
    if (!select.step() || select.columnText(0) != fiscal_event_kind::kDayCashedIn) return std::nullopt;
    const auto payload = nlohmann::json::parse(select.columnText(2), nullptr, false);
    return std::pair(select.columnText(1),
                     payload.is_object() ? payload.value("actorName", std::string()) : std::string());
  }
};

BareReads& bareReads() {
  static BareReads reads(salesFile(kLarge).path);
  return reads;
}

// The same query on both files, interleaved: the small file is the baseline. Then the query on
// the large file against `bare`, the same read written bare, with its own target.
template <class T>
void compareQuery(const char* title, const std::function<Stream<T>(SalesFile&)>& query, int operations,
                  const std::function<std::size_t(SalesFile&)>& bare, double bareTarget) {
  SalesFile& small = salesFile(kSmall);
  SalesFile& large = salesFile(kLarge);
  bench::interleave(title, firstValue<T>("1,000 orders", [&small, query] { return query(small); }),
                    firstValue<T>("200,000 orders", [&large, query] { return query(large); }), 9, operations, 1.5);
  std::size_t read = 0;
  bench::interleave(std::string(title) + ", 200,000 orders, against the same read bare",
                    {"rows selected, bodies parsed into records", [&] { read += bare(large); }, {}},
                    firstValue<T>("the live query's first value", [&large, query] { return query(large); }), 9,
                    operations, bareTarget);
  if (read == 0) std::printf("  the bare read found nothing\n");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  SalesFile& small = salesFile(kSmall);
  SalesFile& large = salesFile(kLarge);

  bench::interleave("Writing a table order", writeTableOrder("1,000 orders", small),
                    writeTableOrder("200,000 orders", large), 9, 30, 1.5);
  compareQuery<std::vector<TableSessionModel>>(
      "Open tables (table session sync)", [](SalesFile& f) { return f.repo->watchOpenSessions("table session sync"); },
      20, [](SalesFile&) { return bareReads().openVisits().size(); }, 3);
  compareQuery<std::vector<OrderModel>>(
      "A table's orders (table session)",
      [](SalesFile& f) { return f.repo->watchOrdersForSession(f.openVisit, "table session"); }, 20,
      [](SalesFile& f) { return bareReads().orders("session_id = ? ORDER BY submit_seq", f.openVisit).size(); }, 3);
  compareQuery<LiveOrderList>(
      "Unpaid orders (order sync)", [](SalesFile& f) { return f.repo->watchSubmittedOrders("order sync (unpaid)"); },
      20, [](SalesFile&) { return bareReads().orders("status = 'submitted'").size(); }, 3);
  compareQuery<std::vector<SessionBillModel>>(
      "The day's bills (session bills)", [](SalesFile& f) { return f.repo->watchBills(f.openDay, "session bills"); },
      20, [](SalesFile& f) { return bareReads().bills(f.openDay).size(); }, 3);
  compareQuery<std::optional<OpenDay>>(
      "The open day", [](SalesFile& f) { return f.repo->watchOpenDay(); }, 20,
      [](SalesFile&) { return std::size_t(bareReads().openDay().has_value()); }, 3);

  // Opening the large file with every check of an open (the read-only check, SQLite's integrity
  // check, the chain's end, the write probe), against the floor those checks stand on: a bare
  // open and SQLite's integrity check of the same file.
  const QString largePath = large.path;
  bench::interleave(
      "Opening a file of 200,000 orders",
      {"bare open + PRAGMA integrity_check",
       [&] {
         auto db = SqliteDatabase::open(largePath, SqliteOpenMode::ReadOnly);
         auto check = db.prepare("PRAGMA integrity_check(1)");
         if (!check.step() || check.columnText(0) != "ok") std::abort();
       },
       {}},
      {"LedgerDatabase::open with its checks",
       [&] { LedgerDatabase::open(largePath, "2.2.0+21", "biz_1", "device_1", false)->dispose(); }, {}},
      7, 1, 1.5);
  return bench::exitCode();
}
