#pragma once

#include "core/ledger/ledger_database.h"
#include "core/providers/caught_error.h"
#include "core/providers/completer.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorvel {

// The asynchronous result of opening a sales file, shared by every operation that needs the
// file. A copy waits for the same outcome; an outcome that never comes leaves waiters waiting
// (a repository with no restaurant).
class LedgerFuture {
 public:
  using Database = std::shared_ptr<LedgerDatabase>;

  explicit LedgerFuture(Completer<Database> outcome) : outcome_(std::move(outcome)) {}

  static LedgerFuture of(Database database) {
    Completer<Database> outcome;
    outcome.complete(std::move(database));
    return LedgerFuture(std::move(outcome));
  }
  static LedgerFuture failed(CaughtError error) {
    Completer<Database> outcome;
    outcome.completeError(std::move(error));
    return LedgerFuture(std::move(outcome));
  }
  static LedgerFuture never() { return LedgerFuture(Completer<Database>()); }

  // The open file, or the open's error. Finishes without suspending once the outcome is there.
  QCoro::Task<Database> get() const { return outcome_.future(); }
  bool isCompleted() const { return outcome_.isCompleted(); }

 private:
  Completer<Database> outcome_;
};

}  // namespace quorvel
