#pragma once

#include "core/data/sales/local_sales_repository.h"
#include "core/data/sales/sales_error_report.h"
#include "core/ledger/ledger_database.h"
#include "core/platform/clock.h"
#include "core/providers/stream.h"
#include "support/sale_fixtures.h"
#include "core/sales_domain/order_model.h"
#include "core/sales_domain/session_bill_model.h"
#include "core/sales_domain/table_session_model.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing {

// 2025-03-08 12:00:00 UTC.
inline constexpr std::int64_t kTestStartMicros = 1'741'435'200'000'000;

// How a task ended: its error's text and kind, or none when it completed.
struct TaskOutcome {
  std::optional<std::string> message;
  std::string kind;  // "friendly", "state", "argument", "sqlite", "format", "other", "" when none
  bool ok() const { return !message; }
};

TaskOutcome describeError(const std::exception_ptr& error);

// Runs a task to its end (waitFor alone never returns for a task that throws).
template <class T>
QCoro::Task<TaskOutcome> outcomeTask(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
    co_return TaskOutcome{};
  } catch (...) {
    co_return describeError(std::current_exception());
  }
}

template <class T>
TaskOutcome outcomeOf(QCoro::Task<T> task) {
  return QCoro::waitFor(outcomeTask(std::move(task)));
}

// Everything a stream gave, in order.
template <class T>
struct Collected {
  std::vector<T> values;
  std::vector<std::string> errors;
  bool done = false;
  StreamSubscription<T> subscription;
};

template <class T>
std::shared_ptr<Collected<T>> collect(const Stream<T>& stream) {
  auto collected = std::make_shared<Collected<T>>();
  std::weak_ptr<Collected<T>> weak = collected;
  collected->subscription = stream.listen(
      [weak](const T& value) {
        if (auto c = weak.lock()) c->values.push_back(value);
      },
      [weak](const CaughtError& error) {
        if (auto c = weak.lock()) c->errors.push_back(error.message());
      },
      [weak] {
        if (auto c = weak.lock()) c->done = true;
      });
  return collected;
}

// One report the sales layer sent to the error reporter.
struct SalesReport {
  std::string message;
  std::string context;
};

// Records, with a virtual clock from kTestStartMicros, the real and the training file of one
// restaurant in a fresh folder, their repositories, and the sales reports: those of its two files,
// and of what else is given receiver() (a container, through salesErrorReceiverProvider).
class SalesFiles {
 public:
  SalesFiles();
  ~SalesFiles();

  VirtualClock& clock() { return *clock_; }
  // Delivers queued change notices and lets every debounce run.
  void settle();

  std::shared_ptr<LedgerDatabase> real;
  std::shared_ptr<LedgerDatabase> training;
  std::shared_ptr<LocalSalesRepository> repo;          // the real repository
  std::shared_ptr<LocalSalesRepository> trainingRepo;  // files sales in the training file
  std::vector<SalesReport> reports;
  QString path(const QString& name) const { return dir_.filePath(name); }

  // Adds to `reports` while these files live; reports to the app's error reporter after.
  SalesErrorReceiver receiver() const;
  // The container's sales files and print stations report here.
  ProviderOverride reportsHere() const { return salesErrorReceiverProvider.overrideWithValue(receiver()); }

 private:
  std::shared_ptr<SalesFiles*> self_ = std::make_shared<SalesFiles*>(this);
  QTemporaryDir dir_;
  ScopedVirtualClock clock_{Instant::fromMicrosSinceEpoch(kTestStartMicros)};
};

// Runs SQL on a file as another tool would, past the repository (to damage rows).
void execRaw(LedgerDatabase& db, const std::string& sql);
// Points the index `index` of the file at the shifts table's page, through a connection of its
// own: the next write into that index finds the file corrupt.
void pointIndexAtShiftsPage(const QString& file, const std::string& index);
std::int64_t countRows(LedgerDatabase& db, const std::string& sql);

// A dine-in order of `lines` (name, quantity, price) on the table, ready for attachOrder.
OrderModel dineInOrder(const std::string& id, const std::string& tableName,
                       const std::vector<std::tuple<std::string, std::int64_t, double>>& lines,
                       Instant submittedAt = Instant::fromMicrosSinceEpoch(kTestStartMicros));
inline TableSessionModel newVisit(const std::string& id, const std::string& tableId) {
  return newVisit(id, tableId, Instant::fromMicrosSinceEpoch(kTestStartMicros));
}

}  // namespace quorvel::testing

namespace quorvel::testing {

// A takeout ticket of `lines` as the order flow hands it over: paid in cash, placed on the
// counter, no table visit, its kitchen ticket pending.
OrderModel takeoutTicket(const std::string& id, const std::vector<std::tuple<std::string, std::int64_t, double>>& lines,
                         Instant submittedAt = Instant::fromMicrosSinceEpoch(kTestStartMicros));

}  // namespace quorvel::testing
