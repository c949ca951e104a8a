#pragma once

// A battery service whose level and states the test sets; no battery service at first.

#include "core/platform/battery_service.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace quorvel::testing {

class ScriptedBattery final : public BatteryService {
 public:
  // Gives the level, or throws as the platform would.
  std::function<int()> level = []() -> int { throw BatteryServiceMissing(); };
  int reads = 0;

  QCoro::Task<int> batteryLevel() override {
    ++reads;
    co_return level();
  }
  std::unique_ptr<QObject> listenToState(StateListener onState, ErrorListener onError) override {
    auto watch = std::make_unique<QObject>();
    watch_ = watch.get();
    onState_ = std::move(onState);
    onError_ = std::move(onError);
    return watch;
  }
  // Tells the listener, while one listens.
  void tell(BatteryState state) {
    if (watch_) onState_(state);
  }
  void fail(std::exception_ptr error) {
    if (watch_) onError_(std::move(error));
  }
  bool listened() const { return !watch_.isNull(); }

 private:
  QPointer<QObject> watch_;
  StateListener onState_;
  ErrorListener onError_;
};

}  // namespace quorvel::testing
