/*
 * Polls the free disk space and streams it as a storage level. A shared StorageWatch holds the
 * reader, the stream and a timer that is armed again after each check; disposal marks it closed,
 * which ends the chain.
 */
#include "core/platform/health/device_health_provider.h"

#include "core/reporting/error_reporter.h"
#include "core/platform/clock.h"

#include <memory>

namespace quorvel {
namespace {

struct StorageWatch {
  FreeSpaceReader read;
  StreamController<StorageLevel> levels;
  std::unique_ptr<ClockTimer> timer;
  bool reportedFailure = false;
  bool closed = false;

  void check() {
    try {
      const StorageLevel level = storageLevelFor(read());
      if (!closed) levels.add(level);
    } catch (...) {
      if (reportedFailure) return;
      reportedFailure = true;
      ErrorReporter::report(std::current_exception(), QString(), QStringLiteral("device storage check"));
    }
  }

  void schedule(const std::shared_ptr<StorageWatch>& self) {
    // The watch owns the timer, so a strong pointer in the timer's callback would form a cycle and
    // keep both alive.
    std::weak_ptr<StorageWatch> weak = self;
    timer = Clock::current().startTimer(kStorageCheckInterval, [weak] {
      if (auto watch = weak.lock(); watch && !watch->closed) {
        watch->check();
        watch->schedule(watch);
      }
    });
  }
};

}  // namespace

Stream<StorageLevel> watchDeviceStorage(Ref ref) {
  auto watch = std::make_shared<StorageWatch>();
  watch->read = ref.read(freeSpaceReaderProvider);
  // This callback holds the strong reference that keeps the watch alive between checks, once
  // watchDeviceStorage has returned.
  ref.onDispose([watch] {
    watch->closed = true;
    watch->timer.reset();
    watch->levels.close();
  });
  Stream<StorageLevel> stream = watch->levels.stream();
  watch->check();
  watch->schedule(watch);
  return stream;
}

}  // namespace quorvel
