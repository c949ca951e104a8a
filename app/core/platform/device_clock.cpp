/*
 * Turns server offset readings and the newest event time into one verdict, and calls back only
 * when that verdict changes. Start, the longer timer, app activation and checkAgain() all lead to
 * measure(), which stores the offset and then calls evaluate(); the shorter timer and
 * setNewestEventAt() reach evaluate() directly. Timer and resume callbacks hold weak pointers, so
 * pending work does not keep the object alive.
 */
#include "core/platform/device_clock.h"

#include <QGuiApplication>
#include <QObject>

namespace quorvel {

std::shared_ptr<DeviceClockWatch> DeviceClockWatch::start(OffsetReader readOffset, FailureReporter report,
                                                std::function<void(ClockVerdict)> onChanged,
                                                std::optional<Instant> newestEventAt, Now now) {
  if (!now) now = [] { return Clock::current().now(); };
  // The shared_ptr must own the object before the schedule calls below, because weak_from_this()
  // gives an empty pointer inside the constructor.
  std::shared_ptr<DeviceClockWatch> clock(new DeviceClockWatch(std::move(readOffset), std::move(report),
                                                               std::move(onChanged), newestEventAt, std::move(now)));
  std::weak_ptr<DeviceClockWatch> weak = clock;
  // Set directly instead of through evaluate(), so the starting verdict is read from verdict() and
  // onChanged is not called for it.
  clock->verdict_ = clockVerdictOf(clock->newestEventAt_, clock->now_(), clock->offset_);
  clock->scheduleEvaluation();
  clock->scheduleMeasurement();
  clock->resumeListener_ = std::make_unique<QObject>();
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // The listener is the connection's context object, so destroying it in dispose() also
    // disconnects the lambda.
    QObject::connect(application, &QGuiApplication::applicationStateChanged, clock->resumeListener_.get(),
                     [weak](Qt::ApplicationState state) {
                       if (state != Qt::ApplicationActive) return;
                       if (auto self = weak.lock()) measure(weak);
                     });
  }
  // The first measurement runs as soon as the caller has the verdict, ahead of the periodic work.
  clock->firstMeasurement_ = Clock::current().startTimer(std::chrono::milliseconds(0), [weak] { measure(weak); });
  return clock;
}

DeviceClockWatch::DeviceClockWatch(OffsetReader readOffset, FailureReporter report, std::function<void(ClockVerdict)> onChanged,
                         std::optional<Instant> newestEventAt, Now now)
    : readOffset_(std::move(readOffset)),
      report_(std::move(report)),
      onChanged_(std::move(onChanged)),
      now_(std::move(now)),
      newestEventAt_(newestEventAt) {}

DeviceClockWatch::~DeviceClockWatch() { dispose(); }

void DeviceClockWatch::dispose() {
  disposed_ = true;
  evaluateTimer_.reset();
  measureTimer_.reset();
  firstMeasurement_.reset();
  resumeListener_.reset();
}

void DeviceClockWatch::setNewestEventAt(std::optional<Instant> newestEventAt) {
  newestEventAt_ = newestEventAt;
  evaluate();
}

void DeviceClockWatch::evaluate() {
  if (disposed_) return;
  const ClockVerdict verdict = clockVerdictOf(newestEventAt_, now_(), offset_);
  if (verdict == verdict_) return;
  verdict_ = verdict;
  if (onChanged_) onChanged_(verdict_);
}

void DeviceClockWatch::scheduleEvaluation() {
  std::weak_ptr<DeviceClockWatch> weak = weak_from_this();
  evaluateTimer_ = Clock::current().startTimer(evaluateEvery, [weak] {
    auto self = weak.lock();
    if (!self || self->disposed_) return;
    // Re-armed first: if onChanged calls dispose(), the new timer is dropped too, whereas
    // re-arming afterwards would start one on a disposed watch.
    self->scheduleEvaluation();
    self->evaluate();
  });
}

void DeviceClockWatch::scheduleMeasurement() {
  std::weak_ptr<DeviceClockWatch> weak = weak_from_this();
  measureTimer_ = Clock::current().startTimer(measureEvery, [weak] {
    auto self = weak.lock();
    if (!self || self->disposed_) return;
    self->scheduleMeasurement();
    measure(weak);
  });
}

QCoro::Task<> DeviceClockWatch::checkAgain() { return measure(weak_from_this()); }

QCoro::Task<> DeviceClockWatch::measure(std::weak_ptr<DeviceClockWatch> weak) {
  OffsetReader read;
  {
    auto self = weak.lock();
    if (!self || self->disposed_ || self->measuring_) co_return;
    // Set before the first suspension, so a second caller returns at the check above.
    self->measuring_ = true;
    // The reader is copied because the strong reference ends with this block, and the watch may be
    // destroyed during the read.
    read = self->readOffset_;
  }
  std::optional<Offset> offset;
  std::exception_ptr failure;
  try {
    offset = co_await read();
  } catch (...) {
    failure = std::current_exception();
  }
  auto self = weak.lock();
  if (!self) co_return;
  // Cleared after success and failure alike; otherwise one failed read would block every later
  // measurement.
  self->measuring_ = false;
  if (self->disposed_) co_return;
  if (failure) {
    // One report per life is enough: a server without a readable date stays that way.
    if (!self->failureReported_ && self->report_) {
      self->failureReported_ = true;
      self->report_(failure, "server time check");
    }
    co_return;
  }
  // An empty reading keeps the last known offset, which goes on deciding the verdict.
  if (offset) self->offset_ = offset;
  self->evaluate();
}

}  // namespace quorvel
