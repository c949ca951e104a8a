#pragma once

// Signing out of this till: the work (refused offline; training left; sales work finished; the
// account service signed out; the restaurant's sales files closed) and its hand-over to the app
// wrapper's runner, which shows the "Signing out..." panel and builds a fresh container.

#include "core/config/app_wrapper.h"
#include "core/providers/provider.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/app_notify.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

class QQuickItem;

namespace quorvel {

class ProviderContainer;

// The sign-out work; fails with the error of the step that failed (offline: "No internet
// connection. Check your network and try again.", nothing changed). Leaving training is the
// one step whose failure is only reported ("sign out: leaving training").
extern const Provider<SignOutWork> signOutProvider;

// Starts the container's sign-out work through its runner and gives the runner's answer (true
// when signed out). Holds nothing of the container that a disposal would leave dangling. A
// failure after the sales work was finished reaches the runner as SignOutLeftContainerSpent.
using SignOutStarter = std::function<QCoro::Task<bool>(AppNotifier notifier)>;
SignOutStarter signOutStarter(ProviderContainer& container);
QCoro::Task<bool> signOutWork(ProviderContainer& container, AppNotifier notifier);

// "Sign out?" / "Sign out of this device?", confirmed with "Sign Out", the logout icon.
RiskQuestion signOutQuestion();

// The risky "Sign Out" action, kept with the other actions; its work is the container's sign-out
// when enabled, and none (a disabled button) otherwise.
AppAction* signOutAction(ProviderContainer& container, bool enabled = true, QObject* parent = nullptr);

// Asks the sign-out question over `context` and, when confirmed, signs out.
QCoro::Task<void> askAndSignOut(QPointer<QQuickItem> context, ProviderContainer& container);

}  // namespace quorvel
