#pragma once

// Signing out of this till: the work (refused offline; training left; sales work finished; the
// account service signed out; the restaurant's sales files closed) and its hand-over to the app
// wrapper's runner, which shows the "Signing out..." panel and builds a fresh container.

#include "core/config/app_wrapper.h"
#include "core/providers/provider.h"

#include <QCoroTask>

#include <functional>

namespace quorvel {

class ProviderContainer;

// Leaves training mode and runs its close-out. The business day's training work provides it;
// until then it fails with a plain error, which sign-out reports and goes past.
using TrainingModeLeaver = std::function<QCoro::Task<void>()>;
extern const Provider<TrainingModeLeaver> leaveTrainingModeProvider;

// The sign-out work; fails with the error of the step that failed (offline: "No internet
// connection. Check your network and try again.", nothing changed). Leaving training is the
// one step whose failure is only reported ("sign out: leaving training").
extern const Provider<SignOutWork> signOutProvider;

// Runs the container's sign-out work through its runner; gives the runner's answer. A failure
// after the sales work was finished reaches the runner as SignOutLeftContainerSpent.
QCoro::Task<bool> signOutWork(ProviderContainer& container, AppNotifier notifier);

}  // namespace quorvel
