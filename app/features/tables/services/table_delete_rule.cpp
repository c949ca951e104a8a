/*
 * Decides whether a table may be deleted by asking up to two sales repositories, first for open
 * visits and then for reservations. Visits come from one awaited read, reservations from the first
 * value of a live stream, which firstValue() makes awaitable. The first reason found ends the
 * search.
 */
#include "features/tables/services/table_delete_rule.h"

#include "core/data/sales/sales_repository.h"
#include "core/errors/exceptions.h"
#include "core/providers/completer.h"
#include "core/providers/stream.h"
#include "features/tables/models/open_sessions.h"

#include <set>
#include <vector>

namespace quorvel {
namespace {

// The stream's first value (the live query reads at once when listened to).
template <class T>
QCoro::Task<T> firstValue(Stream<T> stream) {
  // The coroutine keeps this alive while it waits; the callbacks only borrow it.
  struct Wait {
    Completer<T> answer;
    StreamSubscription<T> subscription;
  };
  auto wait = std::make_shared<Wait>();
  // The subscription sits inside Wait, so callbacks owning Wait would form a cycle that is never
  // freed.
  std::weak_ptr<Wait> weak = wait;
  wait->subscription = stream.listen(
      [weak](const T& value) {
        auto w = weak.lock();
        if (!w || w->answer.isCompleted()) return;
        w->answer.complete(value);
        w->subscription.cancel();
      },
      [weak](const CaughtError& error) {
        auto w = weak.lock();
        if (!w || w->answer.isCompleted()) return;
        w->answer.completeError(error);
        w->subscription.cancel();
      },
      [weak] {
        auto w = weak.lock();
        // Without this a stream that closes empty would leave the caller waiting forever.
        if (w && !w->answer.isCompleted())
          w->answer.completeError(CaughtError{std::make_exception_ptr(StateError("The read ended without a value.")), ""});
      });
  co_return co_await wait->answer.future();
}

}  // namespace

std::string tableReservedRefusal(const std::string& tableName) {
  return tableName + " is reserved. Set it to Available first.";
}

QCoro::Task<std::optional<std::string>> tableDeleteRefusalIn(std::shared_ptr<SalesRepository> active,
                                                             std::shared_ptr<SalesRepository> real, TableModel table) {
  std::vector<std::shared_ptr<SalesRepository>> files;
  // Skips null repositories, those without a business id, and the active one when it is the real
  // one again.
  for (const auto& repository : {real, active})
    if (repository && !repository->businessId().empty() && (files.empty() || files.front() != repository))
      files.push_back(repository);
  for (const auto& repository : files) {
    const std::vector<TableSessionModel> open = co_await repository->openSessions();
    if (openSessionsByTable(open).contains(table.id))
      co_return std::string("Settle or close this table before deleting it.");
  }
  // A separate pass, so a visit open in the second file is reported ahead of a reservation in the
  // first.
  for (const auto& repository : files) {
    const std::set<std::string> reserved = co_await firstValue(repository->watchReservedTables());
    if (reserved.contains(table.id)) co_return tableReservedRefusal(table.name);
  }
  co_return std::nullopt;
}

}  // namespace quorvel
