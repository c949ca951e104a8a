/*
 * Gives the sales tests a pair of ledger files in a temporary folder, a repository over each, and
 * helpers that turn errors into comparable values, damage a file or build orders. SalesFiles opens
 * both files before it makes the repositories, then routes the files' problem reports into its
 * `reports` list. That route goes through a weak handle, so it stops by itself once teardown
 * begins. The order builders stack: a takeout ticket is a dine-in order with its table, payment
 * and fulfilment fields overwritten.
 */
#include "sales_test_support.h"

#include "support/order_fixtures.h"
#include "support/sale_fixtures.h"

#include "core/data/sales/sales_error_report.h"
#include "core/errors/error_types.h"
#include "core/format/money.h"
#include "core/platform/sqlite_database.h"
#include "features/orders/services/session_bill_service.h"

#include <QCoreApplication>

namespace quorvel::testing {

// The first matching handler wins, so std::exception has to stay last or it would label errors of
// the kinds above it "other". Something thrown that doesn't derive from std::exception leaves this
// function again. `error` must not be null, as std::rethrow_exception requires.
TaskOutcome describeError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const FriendlyMessageException& e) {
    return {e.what(), "friendly"};
  } catch (const StateError& e) {
    return {e.what(), "state"};
  } catch (const ArgumentError& e) {
    return {e.what(), "argument"};
  } catch (const SqliteException& e) {
    return {e.what(), "sqlite"};
  } catch (const FormatException& e) {
    return {e.what(), "format"};
  } catch (const std::exception& e) {
    return {e.what(), "other"};
  }
}

SalesFiles::SalesFiles() {
  real = std::shared_ptr<LedgerDatabase>(LedgerDatabase::open(path("real.sqlite"), "1.0.0", "biz_1", "reg_1", false));
  training =
      std::shared_ptr<LedgerDatabase>(LedgerDatabase::open(path("training.sqlite"), "1.0.0", "biz_1", "reg_1", true));
  // Both repositories take the real file as their last argument; the ledger before it and the flag
  // are what differ.
  repo = std::make_shared<LocalSalesRepository>("biz_1", false, LedgerFuture::of(real), LedgerFuture::of(real));
  trainingRepo =
      std::make_shared<LocalSalesRepository>("biz_1", true, LedgerFuture::of(training), LedgerFuture::of(real));
  real->setProblemReceiver(receiver());
  training->setProblemReceiver(receiver());
}

SalesFiles::~SalesFiles() {
  // Goes first: from here receiver() can no longer lock the handle, so a report raised during the
  // teardown below never reaches a half-destroyed object.
  self_.reset();
  repo.reset();
  trainingRepo.reset();
  // Disposed by hand because a test may still hold a shared_ptr to the file.
  real->dispose();
  training->dispose();
}

SalesErrorReceiver SalesFiles::receiver() const {
  return [self = std::weak_ptr<SalesFiles*>(self_)](const std::exception_ptr& error, const std::string& stack,
                                                     const std::string& context) {
    if (auto files = self.lock()) {
      (*files)->reports.push_back({describeError(error).message.value_or(""), context});
    } else {
      reportToErrorReporter(error, stack, context);
    }
  };
}

// Moves the virtual clock by 3 x 50 = 150 ms in total, which a test comparing times after it has
// to count in. Events are handled before each step and once more at the end, for what the last
// step queued.
void SalesFiles::settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    clock_->advance(std::chrono::milliseconds(50));
  }
  QCoreApplication::processEvents();
}

void execRaw(LedgerDatabase& db, const std::string& sql) { db.connection().exec(sql); }

void pointIndexAtShiftsPage(const QString& file, const std::string& index) {
  auto raw = SqliteDatabase::open(file);
  raw.exec("PRAGMA writable_schema = ON");
  raw.exec("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = 'shifts') "
           "WHERE name = '" + index + "'");
  auto read = raw.prepare("PRAGMA schema_version");
  read.step();
  // Other connections keep the schema they have parsed until this number changes. Raising it by
  // one, say 7 to 8, makes them read the altered root page.
  raw.exec("PRAGMA schema_version = " + std::to_string(read.columnInt64(0) + 1));
}

// `sql` must name its number `n` and give at least one row; a plain COUNT(*) does so even on an
// empty table.
std::int64_t countRows(LedgerDatabase& db, const std::string& sql) {
  return db.select(sql).front().integer("n");
}

OrderModel dineInOrder(const std::string& id, const std::string& tableName,
                       const std::vector<std::tuple<std::string, std::int64_t, double>>& lines, Instant submittedAt) {
  std::vector<testing::OrderLine> orderLines;
  for (const auto& [name, quantity, price] : lines) orderLines.push_back({name, "Mains", quantity, price});
  // The fixed "uid_sam" is what tests find as actor_uid on the order_submitted event.
  return testing::submittedTableOrder(id, tableName, submittedAt, "uid_sam", "Sam", orderLines);
}

}  // namespace quorvel::testing

namespace quorvel::testing {

OrderModel takeoutTicket(const std::string& id, const std::vector<std::tuple<std::string, std::int64_t, double>>& lines,
                         Instant submittedAt) {
  OrderModel order = dineInOrder(id, "Takeout", lines, submittedAt);
  order.tableId = "takeout";
  order.status = OrderStatus::paid;
  order.takeoutType = TakeoutType::pickup;
  order.customerName = "Alex";
  order.fulfilment = Fulfilment::placed;
  order.paymentMethod = PaymentMethod::cash;
  // Stays 20.0 whatever the lines add up to.
  order.cashReceived = 20.0;
  order.taxRate = 0.2;
  return order;
}

}  // namespace quorvel::testing
