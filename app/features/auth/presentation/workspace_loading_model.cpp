/*
 * Chooses what a loading view says while the restaurant's data is awaited. A set problem wins over
 * a stall in the icon, title and explanation, and built-in wording fills in for texts the owner
 * left empty. start() sets the stall timer going and makes the sign-out action; tryAgain() drops
 * the stall and asks for the data again.
 */
#include "features/auth/presentation/workspace_loading_model.h"

#include "core/data/business/signed_in_user.h"
#include "core/providers/provider_container.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/providers/sign_out.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

WorkspaceLoadingModel::WorkspaceLoadingModel(QObject* parent) : QObject(parent) {}

WorkspaceLoadingModel::~WorkspaceLoadingModel() = default;

void WorkspaceLoadingModel::setView(QQuickItem* v) {
  if (view_ == v) return;
  view_ = v;
  Q_EMIT changed();
}

ProviderContainer* WorkspaceLoadingModel::container() const {
  // A container given directly wins over the view's.
  if (container_) return container_;
  return provider_scope::containerOf(view_);
}

QString WorkspaceLoadingModel::icon() const {
  if (problem_ == 1) return QStringLiteral("storefront");
  if (problem_ == 2) return QStringLiteral("cloud_off");
  return stallMessage_.isEmpty() ? QStringLiteral("cloud_off") : QStringLiteral("hourglass");
}

QString WorkspaceLoadingModel::title() const {
  if (problem_ == 1) return QStringLiteral("No restaurant on this account");
  if (problem_ == 2) return problemTitle_.isEmpty() ? QStringLiteral("Couldn't load your restaurant") : problemTitle_;
  return stalled_ ? QStringLiteral("Still trying to load...") : QString();
}

QString WorkspaceLoadingModel::explanation() const {
  if (problem_ == 1) {
    return QStringLiteral(
        "This account isn't linked to a restaurant. Sign in with your restaurant account, or register a new restaurant.");
  }
  if (problem_ == 2) return errorText_.isEmpty() ? QStringLiteral("Try again.") : errorText_;
  if (!stalled_) return {};
  return stallMessage_.isEmpty() ? QStringLiteral("This is taking longer than usual. Check your network and try again.")
                                 : stallMessage_;
}

void WorkspaceLoadingModel::start() {
  // A second call doesn't restart the countdown, but it does make the sign-out action if no
  // container was found the first time.
  if (!stallTimer_) startStallTimer();
  if (!signOut_) {
    if (ProviderContainer* c = container()) {
      signOut_ = signOutAction(*c, true, this);
      Q_EMIT changed();
    }
  }
}

void WorkspaceLoadingModel::startStallTimer() {
  QPointer<WorkspaceLoadingModel> self(this);
  // The new handle replaces the old one. A retry pressed 20 seconds after set-up can stall again
  // at 35 seconds.
  stallTimer_ = Clock::current().startTimer(stallTime, [self] {
    if (self && assignIfNew(self->stalled_, true)) Q_EMIT self->changed();
  });
}

void WorkspaceLoadingModel::tryAgain() {
  // Only the stall is cleared here. With problem_ at 2 the panel stays until the owner sets it to
  // 0.
  if (assignIfNew(stalled_, false)) Q_EMIT changed();
  startStallTimer();
  if (ownerRetries_) {
    Q_EMIT retryRequested();
    return;
  }
  if (ProviderContainer* c = container()) {
    c->invalidate(currentUserDocProvider);
    c->invalidate(currentMemberProvider);
  }
}

}  // namespace quorvel
