#pragma once

#include "core/platform/clock.h"
#include "core/platform/device_health.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Keeps the live ClockVerdict: re-evaluated every minute and whenever the newest sales event
// changes, measured against the server right after start, every hour, on resume and on
// "Check Again". Timers run on Clock::current(); one measurement runs at a time.
class DeviceClockWatch : public std::enable_shared_from_this<DeviceClockWatch> {
 public:
  using Offset = std::chrono::microseconds;
  using OffsetReader = std::function<QCoro::Task<std::optional<Offset>>()>;
  using FailureReporter = std::function<void(std::exception_ptr error, const char* context)>;

  static constexpr std::chrono::seconds evaluateEvery{60};
  static constexpr std::chrono::seconds measureEvery{3600};

  using Now = std::function<Instant()>;

  // Starts the timers and queues the first measurement to run right after this returns;
  // `onChanged` hears each new verdict. Verdicts compare against `now` (Clock::current() when
  // not given).
  static std::shared_ptr<DeviceClockWatch> start(OffsetReader readOffset, FailureReporter report,
                                                 std::function<void(ClockVerdict)> onChanged,
                                                 std::optional<Instant> newestEventAt = std::nullopt, Now now = {});
  ~DeviceClockWatch();

  ClockVerdict verdict() const { return verdict_; }
  std::optional<Offset> serverOffset() const { return offset_; }

  // The newest sealed sales event's time (none while unknown); re-evaluates.
  void setNewestEventAt(std::optional<Instant> newestEventAt);

  // Measures now and re-evaluates. Returns at once while a measurement runs or after dispose().
  QCoro::Task<> checkAgain();

  // Stops the timers and the resume listener; later measurements are dropped.
  void dispose();

 private:
  DeviceClockWatch(OffsetReader readOffset, FailureReporter report, std::function<void(ClockVerdict)> onChanged,
                   std::optional<Instant> newestEventAt, Now now);
  void evaluate();
  void scheduleEvaluation();
  void scheduleMeasurement();
  static QCoro::Task<> measure(std::weak_ptr<DeviceClockWatch> weak);

  OffsetReader readOffset_;
  FailureReporter report_;
  std::function<void(ClockVerdict)> onChanged_;
  Now now_;
  std::optional<Instant> newestEventAt_;
  std::optional<Offset> offset_;
  ClockVerdict verdict_ = ClockVerdict::clockRight;
  bool measuring_ = false;
  bool failureReported_ = false;
  bool disposed_ = false;
  std::unique_ptr<ClockTimer> evaluateTimer_;
  std::unique_ptr<ClockTimer> measureTimer_;
  std::unique_ptr<ClockTimer> firstMeasurement_;
  std::unique_ptr<QObject> resumeListener_;
};

}  // namespace quorvel
