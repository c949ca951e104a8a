/*
 * Runs the start-up steps as one coroutine and turns its result into the phase that the view
 * reads. The constructor starts the run, which holds only a weak reference to the object; at the
 * end it locks that reference and calls setPhase, which builds the app wrapper before it announces
 * the done phase.
 */
#include "core/config/app_startup.h"

#include "core/config/account_check.h"
#include "core/config/app_wrapper.h"

namespace quorvel {

QCoro::Task<> runStartup(StartupSteps steps) {
  if (!steps.processState) steps.processState = std::make_shared<ProcessState>();
  std::exception_ptr failure;
  try {
    if (steps.registerLicences) steps.registerLicences(*steps.processState);
    const CloudProjectOptions options = steps.options();
    co_await steps.initializeCloud(options);
    if (steps.hasSignedInUser && steps.hasSignedInUser()) {
      co_await checkAccountStillExists(steps.reloadUser, steps.signOut, steps.report);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    steps.report(failure, "start-up", "start-up", true);
    std::rethrow_exception(failure);
  }
}

AppStartup::AppStartup(StartupSteps steps, QObject* parent)
    : QObject(parent),
      appOverrides_(steps.appOverrides),
      processState_(steps.processState ? steps.processState : std::make_shared<ProcessState>()),
      alive_(std::make_shared<AppStartup*>(this)) {
  // Hands the settled state back to the steps; otherwise runStartup would make a second one, and
  // licences would be registered in a state the wrapper never sees.
  steps.processState = processState_;
  // If no step suspends, the phase changes before the constructor returns, so later listeners must
  // read the phase as well.
  run(alive_, std::move(steps));
}

// Once this is released, a run that is still suspended finds nothing to lock and leaves the object
// alone.
AppStartup::~AppStartup() { alive_.reset(); }

QCoro::Task<> AppStartup::run(std::weak_ptr<AppStartup*> self, StartupSteps steps) {
  bool failed = false;
  try {
    co_await runStartup(std::move(steps));
  } catch (...) {
    failed = true;  // reported inside runStartup
  }
  // The view may be gone by now (the window closed during start-up).
  if (auto alive = self.lock()) (*alive)->setPhase(failed ? Phase::failed : Phase::done);
}

void AppStartup::setPhase(Phase phase) {
  if (phase_ == phase) return;
  // The app wrapper mounts its provider container once, for the rest of the run.
  if (phase == Phase::done && !wrapper_) wrapper_ = new AppWrapper(appOverrides_, nullptr, this, processState_);
  phase_ = phase;
  Q_EMIT phaseChanged();
}

}  // namespace quorvel
