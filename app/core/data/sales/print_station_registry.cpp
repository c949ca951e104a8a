/*
 * Stops all registered print stations together and waits for a single outcome. Stations are kept
 * in a list keyed by address; stopAndFinish takes the whole list, starts a runStop coroutine per
 * entry, and awaits one shared StopWait that the stops and the timer race to complete. Whoever
 * comes first decides, so each completion checks isCompleted beforehand.
 */
#include "core/data/sales/print_station_registry.h"

#include "core/data/sales/sales_error_report.h"
#include <stdexcept>
#include "core/platform/clock.h"
#include "core/providers/completer.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace quorvel {

namespace {

// The joint outcome of the stations' stops and the time limit: the first of "all stopped",
// "a stop failed" and "time ran out".
struct StopWait {
  Completer<bool> outcome;  // true: every station stopped; false: time ran out
  int remaining = 0;
  std::unique_ptr<ClockTimer> timer;
};

QCoro::Task<> runStop(std::shared_ptr<StopWait> wait, PrintStationRegistry::StopFunction stop) {
  try {
    co_await stop();
  } catch (...) {
    // A failed stop leaves remaining above zero, so the "all stopped" branch can no longer be
    // reached; later failures are dropped here.
    if (!wait->outcome.isCompleted()) wait->outcome.completeError(CaughtError::current("print station stop"));
    co_return;
  }
  if (--wait->remaining == 0 && !wait->outcome.isCompleted()) wait->outcome.complete(true);
}

}  // namespace

void PrintStationRegistry::add(const void* station, StopFunction stop) {
  for (auto& entry : entries_) {
    if (entry.first == station) {
      entry.second = std::move(stop);
      return;
    }
  }
  entries_.emplace_back(station, std::move(stop));
}

PrintStationRegistry::StopFunction PrintStationRegistry::remove(const void* station) {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == station; });
  if (found == entries_.end()) return {};
  StopFunction stop = std::move(found->second);
  entries_.erase(found);
  return stop;
}

QCoro::Task<void> PrintStationRegistry::stopAndFinish() {
  auto stops = std::move(entries_);
  entries_.clear();
  const SalesErrorReceiver report = report_;  // the wait may outlive the registry
  if (stops.empty()) co_return;
  auto wait = std::make_shared<StopWait>();
  // Set before any stop starts: a stop that finishes without suspending counts down at once, and
  // with three stations only the third may reach zero.
  wait->remaining = int(stops.size());
  // The wait owns the timer, so a strong capture in its callback would form a cycle.
  std::weak_ptr<StopWait> weak = wait;
  wait->timer = Clock::current().startTimer(kStopWait, [weak] {
    if (auto w = weak.lock(); w && !w->outcome.isCompleted()) w->outcome.complete(false);
  });
  for (auto& [station, stop] : stops) runStop(wait, stop);
  const bool allStopped = co_await wait->outcome.future();
  wait->timer.reset();
  if (!allStopped) {
    reportSalesError(report,
                     std::make_exception_ptr(std::runtime_error("a print station did not stop within 15 seconds")),
                     "print station stop", "sign out: a ticket was still printing");
  }
}

}  // namespace quorvel
