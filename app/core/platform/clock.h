#pragma once

#include "core/platform/instant.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace quorvel {

// A cancellable one-shot timer handed out by a Clock. Destroying it cancels it.
class ClockTimer {
 public:
  virtual ~ClockTimer() = default;
  virtual void cancel() = 0;
  virtual bool isActive() const = 0;
};

// The one source of "now" and of timers. Production uses SystemClock; tests use VirtualClock
// and move time by hand, so back-offs, debounces and day changes run without waiting.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
  // Monotonic milliseconds for measuring durations; never jumps with the wall clock.
  virtual std::int64_t monotonicMillis() const = 0;
  // Runs `callback` once on the event loop after `delay`. The timer stops when the handle dies.
  virtual std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, std::function<void()> callback) = 0;

  // The clock the app runs on; tests swap it for a VirtualClock.
  static Clock& current();
  static void setCurrent(Clock* clock);  // nullptr restores the system clock
};

class SystemClock final : public Clock {
 public:
  Instant now() const override;
  std::int64_t monotonicMillis() const override;
  std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, std::function<void()> callback) override;
};

// Virtual time: nothing fires until advance() moves past a timer's due time; timers fire in due
// order (equal times in start order), each seeing now() equal to its due time.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(Instant start = Instant::fromMicrosSinceEpoch(1'700'000'000'000'000));
  ~VirtualClock() override;

  Instant now() const override { return now_; }
  std::int64_t monotonicMillis() const override { return monotonicMicros_ / 1000; }
  std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, std::function<void()> callback) override;

  void advance(std::chrono::microseconds delta);
  // Moves the wall clock only (a user changing the system time); timers are not affected.
  void jumpWallClock(std::chrono::microseconds delta) { now_ = now_.plus(delta); }
  int pendingTimers() const { return int(timers_.size()); }

 private:
  class Timer;
  friend class Timer;
  struct Entry {
    std::int64_t dueMicros;
    std::uint64_t order;
    bool operator<(const Entry& other) const {
      return dueMicros != other.dueMicros ? dueMicros < other.dueMicros : order < other.order;
    }
  };
  Instant now_;
  std::int64_t monotonicMicros_ = 0;
  std::uint64_t nextOrder_ = 0;
  std::map<Entry, std::function<void()>> timers_;
  std::shared_ptr<bool> alive_;
};

// RAII: installs a VirtualClock as the current clock for a test's lifetime.
class ScopedVirtualClock {
 public:
  explicit ScopedVirtualClock(Instant start = Instant::fromMicrosSinceEpoch(1'700'000'000'000'000))
      : clock_(start) { Clock::setCurrent(&clock_); }
  ~ScopedVirtualClock() { Clock::setCurrent(nullptr); }
  VirtualClock& operator*() { return clock_; }
  VirtualClock* operator->() { return &clock_; }

 private:
  VirtualClock clock_;
};

}  // namespace quorvel
