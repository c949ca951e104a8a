/*
 * Runs the leaving of training mode for a QML item and reports the outcome through the notifier.
 * press() raises the busy flag and starts run(), which awaits the work and lowers the flag again.
 */
#include "features/compliance/presentation/leave_training_action.h"

#include "core/providers/providers.h"
#include "features/auth/providers/sign_out.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

#include <QPointer>

namespace quorvel {

LeaveTrainingAction::LeaveTrainingAction(QQuickItem* parent) : QQuickItem(parent) { setVisible(false); }

void LeaveTrainingAction::press() {
  if (busy_) return;
  // Set before run(), which can finish without suspending when there is no container; setting it
  // afterwards would leave the item busy for good.
  busy_ = true;
  Q_EMIT changed();
  run();
}

QCoro::Task<void> LeaveTrainingAction::run() {
  // The item may be destroyed during the await, so members are touched afterwards only through
  // this pointer.
  QPointer<LeaveTrainingAction> self(this);
  ProviderContainer* container = provider_scope::containerOf(this);
  if (container && !container->isDisposed()) {
    const TrainingModeLeaver leave = container->read(leaveTrainingModeProvider);
    AppNotifier::Work work = [leave]() -> QCoro::Task<void> { auto awaited1 = leave(); co_await std::move(awaited1); };
    auto running = AppNotifier::forItem(this).run(std::move(work), QStringLiteral("Couldn't leave training mode. Try again."),
                                                 QStringLiteral("Training mode is off."));
    co_await std::move(running);
  }
  if (!self) co_return;
  self->busy_ = false;
  Q_EMIT self->changed();
}

}  // namespace quorvel
