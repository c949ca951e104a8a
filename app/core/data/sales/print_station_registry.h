#pragma once

#include "core/data/sales/sales_error_report.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace quorvel {

// The print stations running on this device, each with the function that stops it and
// finishes the ticket it is printing. Sign-out stops them all, waiting at most kStopWait.
class PrintStationRegistry {
 public:
  using StopFunction = std::function<QCoro::Task<void>()>;
  static constexpr std::chrono::seconds kStopWait{15};

  // A time-out goes to `report` (the app's error reporter when it is empty).
  explicit PrintStationRegistry(SalesErrorReceiver report = {}) : report_(std::move(report)) {}

  // Stores the stop function under the station, replacing an earlier one.
  void add(const void* station, StopFunction stop);
  // Deletes the entry and gives its stop function, or an empty one.
  StopFunction remove(const void* station);
  bool isEmpty() const { return entries_.empty(); }

  // Empties the registry, starts every stop function (in the order added) and waits for all of
  // them together, at most kStopWait. A time-out is reported ("sign out: a ticket was still
  // printing") and sign-out goes on; any other error of a station passes to the caller.
  QCoro::Task<void> stopAndFinish();

 private:
  SalesErrorReceiver report_;
  std::vector<std::pair<const void*, StopFunction>> entries_;
};

}  // namespace quorvel
