/*
 * Runs the sign-out as a fixed chain of steps and wraps it for the button and the dialog that
 * start it. runSignOut does the work, runMarkingSpent sorts its failures by whether the sales work
 * was already finished, and signOutStarter hands the pair to the app's runner. The action and
 * askAndSignOut share one question and one starter, so both ways behave alike.
 */
#include "features/auth/providers/sign_out.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firestore/offline_submit_exception.h"
#include "core/data/sales/business_ledger_provider.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/reporting/error_reporter.h"
#include "core/providers/known.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/services/auth_repository.h"
#include "shared/widgets/confirmation_dialog.h"

#include <stdexcept>

namespace quorvel {
namespace {

// The Ref is taken by value, so the coroutine keeps its own copy while it is suspended.
QCoro::Task<void> leaveTrainingIfOn(Ref ref) {
  auto reading = awaitKnown(ref, trainingModeProvider);
  const bool training = co_await std::move(reading);
  if (!training) co_return;
  auto leaving = ref.read(trainingModeProvider.notifier())->setEnabled();
  co_await std::move(leaving);
}

QCoro::Task<void> runSignOut(Ref ref) {
  auto status = awaitKnown(ref, connectionStatusProvider);
  // Stands ahead of the other steps, so a refusal leaves training, sales work and login as they
  // were.
  if (co_await std::move(status) == ConnectionStatus::offline) throw OfflineSubmitException();

  std::exception_ptr trainingFailure;
  try {
    auto leaving = leaveTrainingIfOn(ref);
    co_await std::move(leaving);
  } catch (...) {
    trainingFailure = std::current_exception();
  }
  if (trainingFailure)
    ErrorReporter::reportUnexpected(trainingFailure, QString(), QStringLiteral("sign out: leaving training"));

  // Read now: once the login is gone the restaurant id is empty.
  const std::string businessId = ref.read(currentBusinessIdProvider);
  // The sales work is finished while the login still exists. The files are closed only after
  // signOut has succeeded: if it throws, closeSalesFiles isn't reached.
  auto finishing = finishSalesWork(ref.container());
  co_await std::move(finishing);
  const std::shared_ptr<AuthRepository> accounts = ref.read(authRepositoryProvider);
  auto leaving = accounts->signOut();
  co_await std::move(leaving);
  auto closing = closeSalesFiles(ref.container(), businessId);
  co_await std::move(closing);
}

// Whether the container's sales work was finished; false once the container is gone.
const Provider<std::function<bool()>> salesWorkFinishedProvider{"salesWorkFinishedProvider", [](Ref& ref) {
  // The mounted check must come first, as it keeps the read from using a ref whose container is
  // gone.
  return std::function<bool()>([ref] { return ref.mounted() && ref.read(salesClosingProvider); });
}};

QCoro::Task<void> runMarkingSpent(SignOutWork work, std::function<bool()> salesWorkFinished) {
  std::exception_ptr failure;
  try {
    auto running = work();
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // An offline refusal comes before the sales work is finished and is rethrown unchanged; an error
  // from signOut() comes after it and is wrapped, with the first error kept inside.
  if (salesWorkFinished()) throw SignOutLeftContainerSpent(failure);
  std::rethrow_exception(failure);
}

}  // namespace

const Provider<SignOutWork> signOutProvider{"signOutProvider", [](Ref& ref) {
  return SignOutWork([ref] { return runSignOut(ref); });
}};

SignOutStarter signOutStarter(ProviderContainer& container) {
  const SignOutRunner runner = container.read(signOutRunnerProvider);
  SignOutWork work = container.read(signOutProvider);
  std::function<bool()> salesWorkFinished = container.read(salesWorkFinishedProvider);
  // The runner gets this guarded work, not the plain one, so it can tell a spent container from
  // one that is still usable.
  SignOutWork guarded = [work = std::move(work), salesWorkFinished = std::move(salesWorkFinished)] {
    return runMarkingSpent(work, salesWorkFinished);
  };
  return [runner, guarded](AppNotifier notifier) { return runner(guarded, notifier); };
}

QCoro::Task<bool> signOutWork(ProviderContainer& container, AppNotifier notifier) {
  return signOutStarter(container)(notifier);
}

RiskQuestion signOutQuestion() {
  return RiskQuestion{QStringLiteral("Sign out?"), QStringLiteral("Sign out of this device?"),
                      QStringLiteral("Sign Out"), QStringLiteral("logout"), nullptr};
}

AppAction* signOutAction(ProviderContainer& container, bool enabled, QObject* parent) {
  auto* action = new AppAction(QStringLiteral("Sign Out"), AppAction::Risky, parent);
  action->setSecondary(true);
  action->setIcon(QStringLiteral("logout"));
  // The question is tied to the action as its parent; with a null parent, the action itself is the
  // caller's to delete.
  action->setRisk(new AppRiskConfirm(signOutQuestion(), action));
  // When not enabled, the container isn't read at all.
  if (enabled) action->setRiskWork(signOutStarter(container));
  return action;
}

QCoro::Task<void> askAndSignOut(QPointer<QQuickItem> context, ProviderContainer& container) {
  RiskFlow flow;
  // The container is used only here, before the first suspension; the flow then carries what it
  // needs.
  flow.work = signOutStarter(container);
  auto asking = askRisk(std::move(context), signOutQuestion(), std::move(flow));
  co_await std::move(asking);
}

}  // namespace quorvel
