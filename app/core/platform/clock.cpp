/*
 * Supplies time and timers behind Clock, once from the system and Qt's event loop and once as
 * virtual time moved by hand. Virtual timers wait in a map sorted by due time, then start order.
 * Their handles hold only the map key, so cancelling erases the entry, and a fired timer is
 * inactive because its entry is gone.
 */
#include "core/platform/clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace quorvel {
namespace {

// Not owned: an installed clock must outlive its time here. Null means the system clock.
Clock* currentClock = nullptr;

class QtClockTimer final : public ClockTimer {
 public:
  QtClockTimer(std::chrono::milliseconds delay, std::function<void()> callback) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [callback = std::move(callback)] { callback(); });
    timer_.start(delay);
  }
  void cancel() override { timer_.stop(); }
  bool isActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

Clock& Clock::current() {
  static SystemClock systemClock;
  return currentClock ? *currentClock : systemClock;
}

void Clock::setCurrent(Clock* clock) { currentClock = clock; }

Instant SystemClock::now() const { return Instant::fromSystemClock(); }

std::int64_t SystemClock::monotonicMillis() const {
  // Starts on the first call, so only the difference between two readings has a meaning.
  static QElapsedTimer started = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return started.elapsed();
}

std::unique_ptr<ClockTimer> SystemClock::startTimer(std::chrono::milliseconds delay, std::function<void()> callback) {
  return std::make_unique<QtClockTimer>(delay, std::move(callback));
}

class VirtualClock::Timer final : public ClockTimer {
 public:
  Timer(VirtualClock& clock, Entry entry) : clock_(&clock), alive_(clock.alive_), entry_(entry) {}
  ~Timer() override { cancel(); }
  void cancel() override {
    // A handle may outlive its clock, so `clock_` is followed only while the weak reference still
    // holds.
    if (!alive_.expired()) clock_->timers_.erase(entry_);
  }
  bool isActive() const override { return !alive_.expired() && clock_->timers_.count(entry_) > 0; }

 private:
  VirtualClock* clock_;
  std::weak_ptr<bool> alive_;
  Entry entry_;
};

VirtualClock::VirtualClock(Instant start) : now_(start), alive_(std::make_shared<bool>(true)) {}

VirtualClock::~VirtualClock() = default;

std::unique_ptr<ClockTimer> VirtualClock::startTimer(std::chrono::milliseconds delay, std::function<void()> callback) {
  // Negative delays count as zero. With the counter at 5000 µs, a delay of 20 ms falls due at
  // 25000.
  const Entry entry{monotonicMicros_ + std::max<std::int64_t>(0, delay.count()) * 1000, nextOrder_++};
  timers_.emplace(entry, std::move(callback));
  return std::make_unique<Timer>(*this, entry);
}

// Timers started by a callback fire in the same call if they fall due by the target: advancing 50
// ms, a callback at 20 ms that starts a 10 ms timer sees it fire at 30 ms.
void VirtualClock::advance(std::chrono::microseconds delta) {
  const std::int64_t target = monotonicMicros_ + delta.count();
  // Fire due timers one at a time: a callback may start or cancel others.
  while (!timers_.empty() && timers_.begin()->first.dueMicros <= target) {
    // Taken out of the map before it runs, so the callback stays alive even if it destroys its own
    // handle.
    auto node = timers_.extract(timers_.begin());
    const std::int64_t step = node.key().dueMicros - monotonicMicros_;
    monotonicMicros_ = node.key().dueMicros;
    // Moved by the step, not set from the counter, which keeps any earlier wall clock jump.
    now_ = now_.plus(std::chrono::microseconds(step));
    node.mapped()();
  }
  now_ = now_.plus(std::chrono::microseconds(target - monotonicMicros_));
  monotonicMicros_ = target;
}

}  // namespace quorvel
