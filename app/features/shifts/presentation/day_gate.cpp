/*
 * Chooses the words and icon of a full-screen gate from one enum value and runs its sign-out. The
 * texts, the card width and the busy flag share one changed signal, so a new gate or a flip of the
 * flag refreshes them together. signOut raises the flag and starts a coroutine, which lowers it
 * once the sign-out has ended.
 */
#include "features/shifts/presentation/day_gate.h"

#include "core/providers/providers.h"
#include "features/auth/providers/sign_out.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/provider_scope.h"

#include <QPointer>

namespace quorvel {

DayGate::DayGate(QQuickItem* parent) : QQuickItem(parent) { setVisible(false); }

void DayGate::setGate(Gate gate) {
  if (gate_ == gate) return;
  gate_ = gate;
  Q_EMIT changed();
}

QString DayGate::title() const {
  switch (gate_) {
    case SetStoreHours:
      return QStringLiteral("Set your store hours");
    case StoreHoursRequired:
      return QStringLiteral("Store hours not set");
    case OtherRestaurantDevice:
      return QStringLiteral("This device is set up for another restaurant.");
  }
  return {};
}

QString DayGate::message() const {
  switch (gate_) {
    case SetStoreHours:
      return QStringLiteral("Orders can't be taken until store hours are set.");
    case StoreHoursRequired:
      return QStringLiteral("Orders can't be taken until the owner sets the store hours.");
    case OtherRestaurantDevice:
      return QStringLiteral(
          "It holds another restaurant's sales records. Sign in with that restaurant's account, or use your own "
          "device.");
  }
  return {};
}

QString DayGate::icon() const {
  return gate_ == OtherRestaurantDevice ? QStringLiteral("storefront") : QStringLiteral("time");
}

void DayGate::signOut() {
  // A second press while the first sign-out is still running is dropped.
  if (signingOut_) return;
  signingOut_ = true;
  Q_EMIT changed();
  runSignOut();
}

QCoro::Task<void> DayGate::runSignOut() {
  QPointer<DayGate> self(this);
  ProviderContainer* container = provider_scope::containerOf(this);
  // With no container, or a disposed one, nothing is asked and the flag drops straight back.
  if (container && !container->isDisposed()) {
    auto asking = askAndSignOut(QPointer<QQuickItem>(this), *container);
    co_await std::move(asking);
  }
  // The item can be destroyed during the wait, so the flag is touched only through the guarded
  // pointer.
  if (!self) co_return;
  self->signingOut_ = false;
  Q_EMIT self->changed();
}

}  // namespace quorvel
