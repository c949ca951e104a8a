/*
 * Turns training mode off and reports the outcome through the notifier of the item's window. A
 * press marks the action busy, run finds the container and awaits leaveTrainingMode, and busy is
 * cleared afterwards.
 */
#include "shared/widgets/leave_training_action.h"

#include "core/data/sales/training_mode_provider.h"
#include "core/providers/providers.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

#include <QPointer>

namespace quorvel {

QCoro::Task<void> leaveTrainingMode(QQuickItem* context, ProviderContainer& container) {
  // A flag that failed to build is that failure, shown like any other.
  std::shared_ptr<TrainingModeController> controller;
  // Kept so the work below can rethrow it inside the notifier's run, where failures are reported.
  std::exception_ptr unreadable;
  try {
    controller = container.read(trainingModeProvider.notifier());
  } catch (...) {
    unreadable = std::current_exception();
  }
  AppNotifier::Work work = [controller, unreadable]() -> QCoro::Task<void> {
    if (unreadable) std::rethrow_exception(unreadable);
    auto leaving = controller->setEnabled();
    co_await std::move(leaving);
  };
  auto running = AppNotifier::forItem(context).run(std::move(work), QStringLiteral("Couldn't leave training mode. Try again."),
                                                   QStringLiteral("Training mode is off."));
  co_await std::move(running);
}

LeaveTrainingAction::LeaveTrainingAction(QQuickItem* parent) : QQuickItem(parent) { setVisible(false); }

void LeaveTrainingAction::press() {
  if (busy_) return;
  // Set before run starts: a QCoro task begins at once and may finish before returning, and
  // setting busy afterwards would then leave it stuck.
  busy_ = true;
  Q_EMIT changed();
  run();
}

QCoro::Task<void> LeaveTrainingAction::run() {
  // The item may be destroyed during the await; the pointer then reads null and no member is
  // touched.
  QPointer<LeaveTrainingAction> self(this);
  ProviderContainer* container = provider_scope::containerOf(this);
  if (container && !container->isDisposed()) {
    auto leaving = leaveTrainingMode(this, *container);
    co_await std::move(leaving);
  }
  if (!self) co_return;
  self->busy_ = false;
  Q_EMIT self->changed();
}

}  // namespace quorvel
