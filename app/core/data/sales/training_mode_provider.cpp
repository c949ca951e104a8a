/*
 * Keeps the training flag of the real sales repository as async state and turns it off on request.
 * A build starts a reading, whose answer is returned by build itself or, if it comes later,
 * published through settle. Leaving waits its turn, checks the business, the flag and the uid,
 * runs the close-out, records the switch and only then sets the flag to false. The coroutines hold
 * the shared state or the controller by shared pointer, so both outlast a wait.
 */
#include "core/data/sales/training_mode_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/platform/device_id.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/completer.h"
#include "core/providers/providers.h"

namespace quorvel {

const Provider<TrainingLeaveSteps> trainingLeaveStepsProvider{"trainingLeaveStepsProvider",
                                                              [](Ref&) { return TrainingLeaveSteps{}; }};

// Kept apart from the controller because a pending readInto holds it by shared pointer; once the
// controller is destroyed, alive is false and owner null, which readInto checks before it uses
// owner.
struct TrainingModeController::Shared {
  bool alive = true;
  // Bumped by every build and every settle, so a reading that lands late changes nothing.
  std::uint64_t reading = 0;
  // A reading that answers while build() runs lands here.
  bool building = false;
  std::optional<AsyncValue<bool>> landed;
  std::optional<AsyncValue<bool>> last;
  TrainingModeController* owner = nullptr;
  std::optional<Completer<bool>> switching;
  std::uint64_t switches = 0;
};

TrainingModeController::TrainingModeController() : shared_(std::make_shared<Shared>()) { shared_->owner = this; }

TrainingModeController::~TrainingModeController() {
  shared_->alive = false;
  shared_->owner = nullptr;
}

AsyncValue<bool> TrainingModeController::build(Ref& ref) {
  const SalesRepositoryRef real = ref.watch(realSalesRepositoryProvider);
  const std::uint64_t reading = ++shared_->reading;
  AsyncValue<bool> value = AsyncValue<bool>::data(false);
  if (!real->businessId().empty()) {
    shared_->landed.reset();
    // readInto runs at once up to its first suspension, so an answer already at hand arrives
    // inside this call; the flag sends it to landed, since build returns its state instead of
    // calling setState.
    shared_->building = true;
    readInto(shared_, reading, real);
    shared_->building = false;
    if (shared_->landed) {
      value = *shared_->landed;
      shared_->landed.reset();
    } else {
      value = shared_->last ? AsyncValue<bool>::loading().copyWithPrevious(*shared_->last) : AsyncValue<bool>::loading();
    }
  }
  shared_->last = value;
  return value;
}

QCoro::Task<void> TrainingModeController::readInto(std::shared_ptr<Shared> shared, std::uint64_t reading,
                                                   SalesRepositoryRef real) {
  std::optional<AsyncValue<bool>> outcome;
  try {
    auto flag = real->readTrainingMode();
    outcome = AsyncValue<bool>::data(co_await std::move(flag));
  } catch (...) {
    outcome = AsyncValue<bool>::error(CaughtError::currentUnwrapped("provider trainingModeProvider"));
  }
  // If reading 1 is still waiting when a rebuild raises the counter to 2, its answer fails this
  // test and is dropped.
  if (!shared->alive || shared->reading != reading) co_return;
  if (shared->building) {
    shared->landed = *outcome;
    co_return;
  }
  shared->owner->settle(*outcome);
}

void TrainingModeController::settle(AsyncValue<bool> value) {
  ++shared_->reading;
  shared_->last = value;
  setState(std::move(value));
}

QCoro::Task<void> TrainingModeController::setEnabled() { return oneSwitchAtATime(shared_from_this()); }

QCoro::Task<void> TrainingModeController::oneSwitchAtATime(std::shared_ptr<TrainingModeController> self) {
  const std::shared_ptr<Shared> shared = self->shared_;
  // A loop, because one completion can wake several waiters: if B and C wait for A and B takes the
  // slot first, C must wait again for B.
  while (shared->switching) {
    try {
      auto waiting = shared->switching->future();
      co_await std::move(waiting);
    } catch (...) {
      // That switch's outcome is its caller's; this one looks again.
    }
  }
  Completer<bool> mine;
  shared->switching = mine;
  const std::uint64_t switchNumber = ++shared->switches;
  std::exception_ptr failure;
  try {
    auto switching = switchOff(self);
    co_await std::move(switching);
  } catch (...) {
    failure = std::current_exception();
  }
  // The slot is freed before the completion, so a waiter woken by it doesn't find this finished
  // switch still in place.
  if (shared->switches == switchNumber) shared->switching.reset();
  mine.complete(failure == nullptr);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> TrainingModeController::switchOff(std::shared_ptr<TrainingModeController> self) {
  if (!self->mounted()) throw StateError("Training mode was left after its container was disposed.");
  const Ref ref = self->ref();
  if (ref.read(currentBusinessIdProvider).empty())
    throw FriendlyMessageException("No restaurant is signed in on this device.");
  auto reading = awaitKnown(ref, trainingModeProvider);
  const bool training = co_await std::move(reading);
  if (!training) co_return;
  const TrainingLeaveSteps steps = ref.read(trainingLeaveStepsProvider);
  if (!steps.uid || !steps.closeOut) throw StateError("Leaving training mode needs the app's close-out.");
  const std::string uid = steps.uid().value_or("");
  if (uid.empty()) throw FriendlyMessageException("You are signed out. Sign in again to change training mode.");
  // The close-out comes before the record: if it throws, no switch is recorded and the flag stays
  // as it was.
  auto closingOut = steps.closeOut();
  co_await std::move(closingOut);
  if (!self->mounted()) co_return;
  try {
    // Ref and repository are fetched again here, as either may have changed during the close-out.
    const Ref now = self->ref();
    const std::string deviceId = loadOrCreateDeviceId(*now.read(devicePreferencesProvider));
    const SalesRepositoryRef real = now.read(realSalesRepositoryProvider);
    auto recording = real->recordTrainingSwitch(deviceId, false, uid);
    co_await std::move(recording);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    ErrorReporter::reportUnexpected(error, QString(), QStringLiteral("training ledger event"));
    try {
      std::rethrow_exception(error);
    } catch (const FriendlyMessageException&) {
      throw;
    } catch (...) {
      throw FriendlyMessageException("Couldn't change training mode. Try again.");
    }
  }
  // Reached only after the record succeeded; settling also raises the counter, so a reading begun
  // before the switch can't bring back true.
  if (self->mounted()) self->settle(AsyncValue<bool>::data(false));
}

const NotifierProvider<TrainingModeController> trainingModeProvider{"trainingModeProvider"};

}  // namespace quorvel
