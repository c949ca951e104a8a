/*
 * Runs one listening of a live query over a sales file that may still be opening. A run waits for
 * the file, reads once, subscribes to its change notices and reads again when the matching ones go
 * quiet. The wait, the timer and the subscription hold the run only weakly, so none of them keeps
 * it alive; once cancelled_ or closed_ is set, no further read starts.
 */
#include "core/data/sales/ledger_watch.h"

#include "core/data/sales/sales_error_report.h"
#include "core/platform/clock.h"

namespace quorvel::ledger_watch_detail {

LiveQueryRun::LiveQueryRun(std::string label, LedgerFuture database, std::set<std::string> triggers, Sink sink)
    : label_(std::move(label)), database_(std::move(database)), triggers_(std::move(triggers)),
      sink_(std::move(sink)) {}

LiveQueryRun::~LiveQueryRun() = default;

void LiveQueryRun::start() { waitAndListen(weak_from_this(), database_); }

// Static and given its own copy of the future, so the suspended wait holds no run; the lock
// afterwards tells whether one is still there.
QCoro::Task<> LiveQueryRun::waitAndListen(std::weak_ptr<LiveQueryRun> weakRun, LedgerFuture database) {
  std::shared_ptr<LedgerDatabase> open;
  std::optional<CaughtError> failure;
  try {
    open = co_await database.get();
  } catch (...) {
    failure = CaughtError::current("sales file open");
  }
  auto run = weakRun.lock();
  if (!run || run->cancelled_) co_return;
  if (failure) {
    run->closed_ = true;
    run->sink_.fail(std::move(*failure));
    run->sink_.close();
    co_return;
  }
  run->listenTo(open);
}

void LiveQueryRun::listenTo(const std::shared_ptr<LedgerDatabase>& database) {
  open_ = database;
  emitNow();
  // The first read may make the listener cancel; subscribing after that would leave a subscription
  // that cancel() has already passed by.
  if (cancelled_ || closed_) return;
  std::weak_ptr<LiveQueryRun> weak = weak_from_this();
  changes_ = open_->listenChanges(
      [weak](const std::string& notice) {
        if (auto run = weak.lock()) run->onNotice(notice);
      },
      [weak] {
        if (auto run = weak.lock()) run->end();
      });
}

void LiveQueryRun::onNotice(const std::string& notice) {
  if (cancelled_ || closed_ || !triggers_.contains(notice)) return;
  std::weak_ptr<LiveQueryRun> weak = weak_from_this();
  // The new timer takes the earlier one's place: matching notices at 0, 10 and 30 ms give one read
  // at about 70 ms.
  pending_ = Clock::current().startTimer(kLiveQueryDebounce, [weak] {
    if (auto run = weak.lock()) run->emitNow();
  });
}

void LiveQueryRun::emitNow() {
  if (cancelled_ || closed_ || !open_) return;
  auto keep = shared_from_this();  // a listener may cancel from inside its handler
  try {
    sink_.emit(*open_);
  } catch (...) {
    const auto caught = CaughtError::current(label_ + ": query");
    reportSalesError(*open_, caught.error, caught.stack, label_ + ": query");
    if (!cancelled_ && !closed_) sink_.fail(CaughtError{std::make_exception_ptr(SalesReadFailure()), caught.stack});
  }
}

void LiveQueryRun::end() {
  pending_.reset();
  if (cancelled_ || closed_) return;
  closed_ = true;
  sink_.close();
}

void LiveQueryRun::cancel() {
  cancelled_ = true;
  pending_.reset();
  changes_.cancel();
}

}  // namespace quorvel::ledger_watch_detail
