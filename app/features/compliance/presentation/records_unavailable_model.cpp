/*
 * Turns the error that kept the sales records from opening into a screen's words and actions. One
 * test decides between them: if setAsideTrainingOf gives a value, the screen offers new records
 * for that training flag, otherwise it only asks to try again. A new error or another container
 * rebuilds the actions, and the confirmed start runs startNewSalesRecordsWork through the
 * notifier.
 */
#include "features/compliance/presentation/records_unavailable_model.h"

#include "core/data/sales/sales_file_exceptions.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/sign_out.h"

namespace quorvel {

RiskQuestion startNewSalesRecordsCheck() {
  RiskQuestion question;
  question.title = QStringLiteral("Start new sales records?");
  question.message = QStringLiteral(
      "Nothing is deleted: the records that couldn't be opened stay saved in Documents \u203A Quorvel Sales Data. "
      "Sales start again in new, empty records on this device.");
  question.confirmLabel = QStringLiteral("Start New Sales Records");
  question.icon = QStringLiteral("note_add");
  return question;
}

QCoro::Task<bool> startNewSalesRecordsWork(std::function<ProviderContainer*()> containerNow, bool training,
                                           AppNotifier notifier) {
  // Shared between the work and this coroutine. It turns true only after startNewSalesRecords has
  // returned, so a throw or a container that is gone leaves it false.
  auto started = std::make_shared<bool>(false);
  AppNotifier::Work work = [containerNow, training, started]() -> QCoro::Task<void> {
    // The container is asked for when the work runs, not when the action is made, since it can be
    // replaced or disposed while the question is on screen.
    ProviderContainer* c = containerNow();
    if (!c || c->isDisposed()) co_return;
    try {
      const std::string uid = c->read(currentUidProvider)().value_or("");
      const std::string name = c->read(currentActorNameProvider)().value_or("");
      startNewSalesRecords(*c, name, training, uid);
      *started = true;
    } catch (...) {
      ErrorReporter::reportUnexpected(std::current_exception(), QString(), QStringLiteral("start new sales records"));
      throw;
    }
  };
  auto running = notifier.run(std::move(work), QStringLiteral("Couldn't start new sales records. Try again."),
                              std::nullopt, true);
  co_await std::move(running);
  co_return *started;
}

RecordsUnavailableModel::RecordsUnavailableModel(QObject* parent) : ScreenModel(parent) {}

void RecordsUnavailableModel::setError(const QVariant& error) {
  // A variant holding another type counts as no error, which gives the plain "Try again" message.
  setException(error.canConvert<std::exception_ptr>() ? error.value<std::exception_ptr>() : std::exception_ptr());
}

void RecordsUnavailableModel::setException(std::exception_ptr error) {
  // Exception pointers compare by identity: the same exception set twice changes nothing, while a
  // like error thrown anew counts as a change.
  if (error_ == error) return;
  // Both getters work from error_, so the old answers must be taken before it is replaced.
  const bool wasTraining = training();
  const bool wasSetAside = setAside();
  error_ = std::move(error);
  // The start-new work is made for the file's mode.
  if (wasSetAside != setAside() || wasTraining != training()) makeActions();
  Q_EMIT changed();
}

bool RecordsUnavailableModel::setAside() const { return setAsideTrainingOf(error_).has_value(); }

bool RecordsUnavailableModel::training() const { return setAsideTrainingOf(error_).value_or(false); }

QString RecordsUnavailableModel::message() const {
  return setAside() ? QStringLiteral("Nothing was deleted. To keep taking orders, start new sales records.")
                    : QStringLiteral("Orders can't be taken. Try again.");
}

QString RecordsUnavailableModel::errorText() const {
  return friendlyError(error_, QStringLiteral("Couldn't read sales records."));
}

void RecordsUnavailableModel::makeActions() {
  ProviderContainer* c = container();
  // Recorded even when null, so the container binding can skip a rebuild for the container these
  // actions were already made for.
  actionsFor_ = c;
  if (signOut_) signOut_->deleteLater();
  if (startNew_) startNew_->deleteLater();
  signOut_ = c ? signOutAction(*c, true, this) : nullptr;
  startNew_ = nullptr;
  // Signing out needs only a container; starting new records also needs a file that was set aside.
  // Otherwise startNew_ stays null.
  if (!c || !setAside()) return;
  auto* action = new AppAction(QStringLiteral("Start New Sales Records"), AppAction::Risky, this);
  action->setIcon(QStringLiteral("note_add"));
  action->setRisk(new AppRiskConfirm(startNewSalesRecordsCheck(), action));
  // The work may run after the model is gone. The guarded pointer then gives no container, and the
  // work ends without starting anything. The training flag is copied, which holds because
  // setException makes new actions when the mode changes.
  QPointer<RecordsUnavailableModel> self(this);
  const bool training = this->training();
  action->setRiskWork([self, training](AppNotifier notifier) {
    return startNewSalesRecordsWork([self] { return self ? self->container() : nullptr; }, training, notifier);
  });
  startNew_ = action;
}

}  // namespace quorvel
