/*
 * Keeps the battery look shown in the header up to date. Once started, level reads from the timer
 * and from the state stream feed level_, and the stream feeds state_. Both end in relook, which
 * derives the look from the pair and signals only a real change. Reads run as coroutines that may
 * outlast the item, so callbacks hold it through a QPointer and check it before use.
 */
#include "features/shell/presentation/header_battery_model.h"

#include "core/reporting/error_reporter.h"
#include "core/platform/battery_service_provider.h"
#include "core/platform/clock.h"
#include "core/providers/providers.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

namespace {
constexpr std::chrono::seconds kBatteryReadEvery{60};
const QString kBatteryContext = QStringLiteral("battery state");
}  // namespace

HeaderBatteryModel::HeaderBatteryModel(QQuickItem* parent) : QQuickItem(parent) {}

HeaderBatteryModel::~HeaderBatteryModel() = default;

void HeaderBatteryModel::componentComplete() {
  QQuickItem::componentComplete();
  if (ProviderContainer* container = provider_scope::containerOf(this)) start(*container);
}

void HeaderBatteryModel::start(ProviderContainer& container) {
  // Set before the service is looked up, so a second call does nothing, even when the first found
  // no service.
  if (started_) return;
  started_ = true;
  service_ = container.read(batteryServiceProvider);
  if (!service_) return;
  readLevel(QPointer<HeaderBatteryModel>(this), service_);
  scheduleRead();
  QPointer<HeaderBatteryModel> self(this);
  stateWatch_ = service_->listenToState(
      [self](BatteryState state) {
        if (!self) return;
        self->setState(state);
        readLevel(self, self->service_);
      },
      [](std::exception_ptr error) { ErrorReporter::report(error, QString(), kBatteryContext); });
}

void HeaderBatteryModel::scheduleRead() {
  QPointer<HeaderBatteryModel> self(this);
  // Each firing arms the next one. The read is started but not waited for, so a slow answer
  // doesn't delay the following read.
  timer_ = Clock::current().startTimer(kBatteryReadEvery, [self] {
    if (!self) return;
    readLevel(self, self->service_);
    self->scheduleRead();
  });
}

// Static, with the item and service passed by value: the coroutine keeps its own copies, so the
// service lives until the read ends and self turns null if the item goes first.
QCoro::Task<void> HeaderBatteryModel::readLevel(QPointer<HeaderBatteryModel> self,
                                                std::shared_ptr<BatteryService> service) {
  try {
    QCoro::Task<int> reading = service->batteryLevel();
    const int level = co_await std::move(reading);
    if (self) self->setLevel(level);
  } catch (const BatteryServiceMissing&) {
    if (self) self->setLevel(std::nullopt);  // nothing to show, nothing to tell
  } catch (const BatteryPlatformException& failure) {
    if (!self) co_return;
    self->setLevel(std::nullopt);
    // The level is cleared for every platform failure, but one with the code "UNAVAILABLE" is left
    // unreported.
    if (failure.code() != "UNAVAILABLE") self->reportOnce(std::current_exception());
  } catch (...) {
    if (!self) co_return;
    self->setLevel(std::nullopt);
    self->reportOnce(std::current_exception());
  }
}

void HeaderBatteryModel::setLevel(std::optional<int> level) {
  level_ = level;
  relook();
}

void HeaderBatteryModel::setState(BatteryState state) {
  state_ = state;
  relook();
}

void HeaderBatteryModel::reportOnce(std::exception_ptr error) {
  if (reported_) return;
  reported_ = true;
  ErrorReporter::report(error, QString(), kBatteryContext);
}

void HeaderBatteryModel::relook() {
  BatteryLook look = batteryLook(level_, state_);
  // An unchanged look stops here, so repeated reads with the same result don't make the bindings
  // evaluate again.
  if (look == look_) return;
  look_ = std::move(look);
  Q_EMIT changed();
}

}  // namespace quorvel
