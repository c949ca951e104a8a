#pragma once

#include "core/data/sales/ledger_future.h"
#include "core/data/sales/sales_read_failure.h"
#include "core/ledger/ledger_database.h"
#include "core/platform/clock.h"
#include "core/providers/stream.h"

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace quorvel {

// How long a live query waits after the last change notice before it reads again, so that the
// row-by-row notices of a transaction (and of a burst of them) cause one read.
inline constexpr std::chrono::milliseconds kLiveQueryDebounce{40};

namespace ledger_watch_detail {

// One listening of a live query: waits for the file, reads once, then reads again after the
// debounce that follows each trigger notice. Knows nothing of the value type: `emit` reads and
// hands the value on, `fail` and `close` reach the stream.
class LiveQueryRun : public std::enable_shared_from_this<LiveQueryRun> {
 public:
  struct Sink {
    std::function<void(LedgerDatabase&)> emit;  // reads and adds the value; throws when the read fails
    std::function<void(CaughtError)> fail;
    std::function<void()> close;
  };

  LiveQueryRun(std::string label, LedgerFuture database, std::set<std::string> triggers, Sink sink);
  ~LiveQueryRun();

  void start();
  void cancel();

 private:
  static QCoro::Task<> waitAndListen(std::weak_ptr<LiveQueryRun> weakRun, LedgerFuture database);
  void listenTo(const std::shared_ptr<LedgerDatabase>& database);
  void onNotice(const std::string& notice);
  void emitNow();
  void end();

  std::string label_;
  LedgerFuture database_;
  std::set<std::string> triggers_;
  Sink sink_;
  std::shared_ptr<LedgerDatabase> open_;
  std::unique_ptr<ClockTimer> pending_;
  LedgerChangeSubscription changes_;
  bool cancelled_ = false;
  bool closed_ = false;
};

template <class T>
class LiveQuerySource final : public stream_detail::Source<T> {
 public:
  LiveQuerySource(std::string label, std::function<T(LedgerDatabase&)> query, LedgerFuture database,
                  std::set<std::string> triggers)
      : label_(std::move(label)), query_(std::move(query)), database_(std::move(database)),
        triggers_(std::move(triggers)) {}

  StreamSubscription<T> listen(StreamHandlers<T> handlers) override {
    if (listened_) throw StateError("Stream has already been listened to.");
    listened_ = true;
    // The controller's callbacks keep the run alive while someone listens; the run feeds the
    // controller. The controller lets its callbacks go on cancel or close, which ends the loop.
    auto runBox = std::make_shared<std::shared_ptr<LiveQueryRun>>();
    StreamController<T> controller(typename StreamController<T>::Callbacks{
        .onCancel = [runBox] {
          if (*runBox) (*runBox)->cancel();
        }});
    auto subscription = controller.stream().listen(std::move(handlers));
    auto query = query_;
    LiveQueryRun::Sink sink{
        .emit = [controller, query](LedgerDatabase& db) mutable { controller.add(query(db)); },
        .fail = [controller](CaughtError error) mutable { controller.addError(std::move(error)); },
        .close = [controller]() mutable { controller.close(); },
    };
    *runBox = std::make_shared<LiveQueryRun>(label_, database_, triggers_, std::move(sink));
    auto run = *runBox;
    run->start();
    return subscription;
  }
  bool isBroadcast() const override { return false; }

 private:
  std::string label_;
  std::function<T(LedgerDatabase&)> query_;
  LedgerFuture database_;
  std::set<std::string> triggers_;
  bool listened_ = false;
};

}  // namespace ledger_watch_detail

// A live query over a sales file: a single-listener stream that reads once when listened to and
// again kLiveQueryDebounce after the last change notice named in `triggers` (table names, or
// "event:<kind>"). A failed read is reported to the file's receiver with "<label>: query" and
// reaches the listener as SalesReadFailure while the stream stays open; a failed open reaches it
// as the open's own error, then the stream ends; so does the file's disposal.
template <class T>
Stream<T> watchLedgerQuery(std::string label, std::function<T(LedgerDatabase&)> query, LedgerFuture database,
                           std::set<std::string> triggers) {
  return Stream<T>(std::make_shared<ledger_watch_detail::LiveQuerySource<T>>(
      std::move(label), std::move(query), std::move(database), std::move(triggers)));
}

}  // namespace quorvel
