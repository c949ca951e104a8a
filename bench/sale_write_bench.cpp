// What one sale costs through the sales repository, against the floor it stands on: a bare
// INSERT and COMMIT of a row the size of the sale's stored body, into a plain table of a file in
// the same folder with the same journal (WAL) and sync (FULL) settings. Three sales: a table
// order (a new visit and its order), a paid table bill (bill, orders paid, visit closed) and a
// paid takeout ticket. Target: each at most 2x its baseline.

#include "interleaved.h"

#include "core/data/sales/local_sales_repository.h"
#include "core/ledger/ledger_database.h"
#include "core/platform/clock.h"
#include "core/platform/sqlite_database.h"
#include "support/order_fixtures.h"
#include "support/sale_fixtures.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <memory>
#include <string>

using namespace quorvel;

namespace {

constexpr int kRounds = 15;
constexpr int kSalesPerRound = 20;
const std::string kUid = "uid_ann";

OrderModel order(const std::string& id, const std::string& visitId, Instant at) {
  OrderModel order = testing::submittedTableOrder(
      id, "Table 7", at, kUid, "Ann",
      {{"Soup", "Mains", 1, 4.5}, {"Fish", "Mains", 2, 5.5}, {"Noodles", "Mains", 1, 6.5}});
  order.tableId = "table_7";
  order.tableLocation = "Main room";
  order.sessionId = visitId;
  return order;
}

TableSessionModel visit(const std::string& id, Instant at) { return testing::newVisit(id, "table_7", at); }

// The floor: one row of `bytes` bytes inserted and committed per operation.
struct BareFile {
  SqliteDatabase db;
  SqliteStatement insert;
  std::string body;

  BareFile(const QString& path, std::size_t bytes)
      : db(SqliteDatabase::open(path)), insert(prepareTable(db)), body(bytes, 'b') {}

  static SqliteStatement prepareTable(SqliteDatabase& db) {
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("CREATE TABLE IF NOT EXISTS plain (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
    return db.prepare("INSERT INTO plain (body) VALUES (?)");
  }
  void write() {
    db.immediateTransaction([&] {
      insert.reset();
      insert.bindAll(body).run();
    });
  }
};

struct Sales {
  std::shared_ptr<LedgerDatabase> db;
  std::shared_ptr<LocalSalesRepository> repo;
  long long next = 0;

  explicit Sales(const QString& path) {
    db = std::shared_ptr<LedgerDatabase>(LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", false));
    repo = std::make_shared<LocalSalesRepository>("biz_1", false, LedgerFuture::of(db), LedgerFuture::of(db));
    const std::string today = Clock::current().now().toLocalDateTime().date().toString(Qt::ISODate).toStdString();
    QCoro::waitFor(repo->cashIn(today, "Ann", kUid));
  }
  std::string id(const char* prefix) { return prefix + std::to_string(++next); }
  std::size_t bodyBytes(const char* table, const std::string& id) {
    return db->select(std::string("SELECT LENGTH(body) AS n FROM ") + table + " WHERE id = ?", {id}).front().integer("n");
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir folder;
  Sales sales(folder.filePath("ledger.sqlite"));
  const Instant at = Clock::current().now();

  // A table order: a new table sits down and orders. Untimed afterwards: the order is voided and
  // the table cleared, so the open tables stay as they were.
  std::string lastOrder, lastVisit;
  const bench::Side tableOrder{"table order through the repository",
                               [&] {
                                 lastVisit = sales.id("session_");
                                 lastOrder = sales.id("order_");
                                 QCoro::waitFor(sales.repo->attachOrder(order(lastOrder, lastVisit, at), visit(lastVisit, at)));
                               },
                               [&] {
                                 QCoro::waitFor(sales.repo->voidOrderById(lastOrder, std::string("Ann"), "bench", kUid));
                                 QCoro::waitFor(sales.repo->closeSessionById(lastVisit));
                                 QCoreApplication::processEvents();
                               }};
  tableOrder.run();
  const std::size_t orderBytes = sales.bodyBytes("orders", lastOrder);
  tableOrder.after();

  // A paid bill: untimed before it, a table with one order; timed, its payment.
  struct Table {
    TableSessionModel visit;
    OrderModel order;
  };
  std::optional<Table> waiting;
  std::string lastBill;
  const auto seatTable = [&] {
    Table table{visit(sales.id("session_"), at), {}};
    table.order = order(sales.id("order_"), table.visit.id, at);
    QCoro::waitFor(sales.repo->attachOrder(table.order, table.visit));
    QCoreApplication::processEvents();
    waiting = table;
  };
  const std::string day = sales.db->select("SELECT MAX(id) AS d FROM shifts").front().text("d");
  const bench::Side paidBill{"paid table bill through the repository",
                             [&] {
                               auto closed = waiting->visit;
                               closed.status = TableSessionStatus::closed;
                               const auto bill = testing::billFor(waiting->visit, {waiting->order});
                               lastBill = bill.id;
                               QCoro::waitFor(sales.repo->markBillPaidAndClose(std::string("Ann"), bill, {waiting->order},
                                                                               std::nullopt, PaymentMethod::card,
                                                                               closed, day, kUid));
                             },
                             seatTable};
  seatTable();
  paidBill.run();
  const std::size_t billBytes = sales.bodyBytes("bills", lastBill);
  seatTable();

  // A paid takeout ticket.
  std::string lastTicket;
  const bench::Side takeout{"paid takeout through the repository",
                            [&] {
                              OrderModel ticket = order(sales.id("order_"), "", at);
                              lastTicket = ticket.id;
                              ticket.tableId = "takeout";
                              ticket.tableName = "Takeout";
                              ticket.status = OrderStatus::paid;
                              ticket.takeoutType = TakeoutType::pickup;
                              ticket.customerName = "Alex";
                              ticket.fulfilment = Fulfilment::placed;
                              ticket.paymentMethod = PaymentMethod::cash;
                              ticket.cashReceived = 20.0;
                              QCoro::waitFor(sales.repo->writeTakeoutOrder(ticket));
                            },
                            [] { QCoreApplication::processEvents(); }};
  takeout.run();
  const std::size_t ticketBytes = sales.bodyBytes("orders", lastTicket);

  BareFile bareOrder(folder.filePath("bare-order.sqlite"), orderBytes);
  BareFile bareBill(folder.filePath("bare-bill.sqlite"), billBytes);
  BareFile bareTicket(folder.filePath("bare-takeout.sqlite"), ticketBytes);
  const auto bare = [](BareFile& file) {
    return bench::Side{"bare INSERT + COMMIT of " + std::to_string(file.body.size()) + " bytes", [&file] { file.write(); }, {}};
  };

  const double target = 2.0;
  bool within = true;
  within &= bench::interleave("Table order", bare(bareOrder), tableOrder, kRounds, kSalesPerRound, target).ratio() <= target;
  within &= bench::interleave("Paid table bill", bare(bareBill), paidBill, kRounds, kSalesPerRound, target).ratio() <= target;
  within &= bench::interleave("Paid takeout", bare(bareTicket), takeout, kRounds, kSalesPerRound, target).ratio() <= target;
  std::printf("%s\n", within ? "every sale within its target" : "a sale is above its target");
  sales.repo.reset();
  sales.db->dispose();
  return bench::exitCode();
}
