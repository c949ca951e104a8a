/*
 * Keeps a clock verdict current from two inputs: the offset to the server's clock and the time of
 * the newest sealed event. The reader made here opens a fresh client per measurement, and
 * DeviceClock::build hands it to a DeviceClockWatch together with the first event time. Later
 * event times reach the watch through a listener, and its verdicts come back through setState.
 */
#include "core/platform/health/device_clock_provider.h"

#include "core/data/business/business_scope.h"
#include "core/config/firebase_bootstrap.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/reporting/error_reporter.h"
#include "core/format/http_date.h"
#include "core/platform/server_clock.h"
#include "core/providers/known.h"
#include "core/update/app_update_provider.h"

#include <QNetworkAccessManager>

namespace quorvel {
namespace {

// The parameters are taken by value so that they belong to the coroutine and outlast the caller's
// statement. The client is passed on by reference, so it has to stay in this frame until the
// awaited measurement ends.
QCoro::Task<std::optional<std::chrono::microseconds>> measureOnce(ClockFunction clock, QUrl address) {
  // The client lives for this one measurement and is closed whether it answers or throws.
  auto client = std::make_unique<QNetworkAccessManager>();
  auto measurement = measureServerClockOffset(*client, std::move(clock), std::move(address),
                                              [](const std::string& text) { return parseHttpDate(QString::fromStdString(text)); });
  co_return co_await std::move(measurement);
}

// Folds a value that is not known and a known absence into the same nullopt, so the watch only
// ever sees a time or none.
std::optional<Instant> knownTimeOrNone(const AsyncValue<std::optional<Instant>>& value) {
  if (!knownFact(value).isKnown()) return std::nullopt;
  return value.value();
}

}  // namespace

ServerClockOffsetReader serverClockOffsetReader(ClockFunction clock, QUrl address) {
  return [clock = std::move(clock), address = std::move(address)]() { return measureOnce(clock, address); };
}

ServerClockOffsetReader makeServerClockOffsetReader(Ref& ref) {
  const ClockFunction clock = ref.read(clockProvider);
  const QUrl address(
      QString::fromStdString(manifestUrlForThisBuild(cloud::firebaseProjectId(*ref.read(processStateProvider)))));
  return serverClockOffsetReader(clock, address);
}

DeviceClock::~DeviceClock() {
  if (watch_) watch_->dispose();
}

ClockVerdict DeviceClock::build(Ref& ref) {
  if (watch_) watch_->dispose();
  const ServerClockOffsetReader readOffset = ref.read(serverClockOffsetReaderProvider);
  const ClockFunction now = ref.read(clockProvider);

  // The first value of the newest event arrives during this build and only seeds the watch;
  // each later one re-evaluates.
  struct NewestEvent {
    std::optional<Instant> first;
    std::weak_ptr<DeviceClockWatch> watch;
    bool started = false;
  };
  // Shared between the listener and this build, because the listener goes on running after build
  // returns. It refers to the watch weakly, so the subscription alone does not keep a replaced
  // watch alive.
  auto newest = std::make_shared<NewestEvent>();
  ref.listen(
      newestSealedEventAtProvider,
      [newest](const AsyncValue<std::optional<Instant>>& next) {
        const std::optional<Instant> at = knownTimeOrNone(next);
        if (!newest->started) {
          newest->first = at;
        } else if (auto watch = newest->watch.lock()) {
          watch->setNewestEventAt(at);
        }
      },
      /*fireImmediately=*/true);

  watch_ = DeviceClockWatch::start(
      readOffset,
      [](std::exception_ptr error, const char* context) {
        ErrorReporter::report(error, QString(), QString::fromUtf8(context));
      },
      [this](ClockVerdict verdict) { setState(verdict); }, newest->first, now);
  // The watch is stored before started is set: from then on the listener forwards times to it
  // instead of filling first, which has already been used.
  newest->watch = watch_;
  newest->started = true;
  // Captures this build's own watch, not the member, which a later build replaces. The same watch
  // may also be disposed by the next build or the destructor, so dispose must bear repeated calls.
  ref.onDispose([watch = watch_] { watch->dispose(); });
  return watch_->verdict();
}

QCoro::Task<> DeviceClock::checkAgain() {
  if (!mounted() || !watch_) return []() -> QCoro::Task<> { co_return; }();
  return watch_->checkAgain();
}

Stream<std::optional<Instant>> watchNewestSealedEventAt(Ref ref) {
  // Without a restaurant there is no sales file, so no event can tell anything.
  if (ref.watch(currentBusinessIdProvider).empty()) return Stream<std::optional<Instant>>::value(std::nullopt);
  return ref.watch(realSalesRepositoryProvider)->watchNewestEventAt();
}

}  // namespace quorvel
