/*
 * Turns a standing into the icon, texts and offers of the account page and runs the steps behind
 * its buttons. Entering the set-up standing starts finishing the registration without a tap. The
 * steps are static coroutines that hold a guarded pointer to the model, so they may outlast the
 * page, and they check that pointer after the wait before touching a member. Resending, confirming
 * and signing out are refused while busy_ is set; finishing doesn't use that flag and shows its
 * state through setUpError_.
 */
#include "features/auth/presentation/account_standing_model.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/till_mail_provider.h"
#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"
#include "core/providers/provider_container.h"
#include "features/auth/models/member_standing.h"
#include "features/auth/presentation/account_actions.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/sign_out.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

namespace {

// The standing property is a plain int, so the enum value is converted here for the comparisons
// below.
constexpr int kSetUp = int(MemberStanding::setUpUnfinished);

}  // namespace

AccountStandingModel::AccountStandingModel(QObject* parent) : QObject(parent) {}

AccountStandingModel::~AccountStandingModel() = default;

void AccountStandingModel::setView(QQuickItem* view) {
  // The early return keeps an unchanged value from emitting changed() and making QML evaluate its
  // bindings again.
  if (view_ == view) return;
  view_ = view;
  Q_EMIT changed();
}

ProviderContainer* AccountStandingModel::container() const {
  // A container given through setContainer wins over the one found from the view.
  return container_ ? container_ : provider_scope::containerOf(view_);
}

void AccountStandingModel::toast(NotifyKind::Value kind, const QString& text) const {
  if (toasts_) {
    toasts_(kind, text);
  } else {
    windowToasts(view_)(kind, text);
  }
}

void AccountStandingModel::setStanding(int standing) {
  if (standing_ == standing) return;
  // Worked out before standing_ is overwritten, since telling an entry into set-up needs the old
  // value.
  const bool enteredSetUp = standing == kSetUp && standing_ != kSetUp;
  standing_ = standing;
  Q_EMIT changed();
  // QML sets the standing before the view: the first finish waits for the element to complete.
  if (enteredSetUp && complete_) finish();
}

void AccountStandingModel::componentComplete() {
  complete_ = true;
  // Catches up on a set-up standing that arrived while properties were still being assigned, when
  // setStanding held the finish back.
  if (standing_ == kSetUp) finish();
}

void AccountStandingModel::setEmail(const QString& email) {
  if (email_ == email) return;
  email_ = email;
  Q_EMIT changed();
}

QString AccountStandingModel::icon() const {
  // The enum's underlying type is int, so the cast is defined for any int; the initial -1 and
  // other values without a case end in default.
  switch (MemberStanding(standing_)) {
    case MemberStanding::unverified: return QStringLiteral("mark_email_unread");
    case MemberStanding::awaitingApproval: return QStringLiteral("hourglass");
    case MemberStanding::setUpUnfinished: return QStringLiteral("storefront");
    default: return QStringLiteral("person_off");
  }
}

QString AccountStandingModel::title() const {
  switch (MemberStanding(standing_)) {
    case MemberStanding::unverified: return QStringLiteral("Confirm your email");
    case MemberStanding::awaitingApproval: return QStringLiteral("Waiting for approval");
    case MemberStanding::inactive: return QStringLiteral("Your account is turned off");
    case MemberStanding::setUpUnfinished: return QStringLiteral("Setting up your restaurant");
    default: return QStringLiteral("Not on the staff list");
  }
}

QString AccountStandingModel::message() const {
  switch (MemberStanding(standing_)) {
    case MemberStanding::unverified:
      if (keepsMailAsFiles()) {
        return QStringLiteral("We sent a link to ") + email_ +
               QStringLiteral(". This till keeps its mail as files: open the newest in Documents \u203a Quorvel "
                              "Mail, follow its link, then tap \"I've Confirmed It\".");
      }
      return QStringLiteral("We sent a link to ") + email_ +
             QStringLiteral(". Open it, then tap \"I've Confirmed It\". If it isn't there, check your spam folder.");
    case MemberStanding::awaitingApproval:
      return QStringLiteral("Your email is confirmed. Ask the owner to approve you on their Staff page.");
    case MemberStanding::inactive:
      return QStringLiteral("The owner has turned your account off. Ask them to turn it back on.");
    case MemberStanding::setUpUnfinished:
      // An empty setUpError_ stands for a set-up still under way. The same field chooses between
      // the spinner and the offer to try again, so text and controls agree.
      return setUpError_.isEmpty() ? QStringLiteral("Creating restaurant...") : setUpError_;
    default: return QStringLiteral("Ask the owner to invite you again.");
  }
}

bool AccountStandingModel::keepsMailAsFiles() const {
  ProviderContainer* c = container();
  // QML reaches this through message, possibly before there is a container, so a missing or
  // disposed one gives false instead of being read.
  return c && !c->isDisposed() && c->read(tillKeepsMailAsFilesProvider);
}

bool AccountStandingModel::showsSpinner() const { return standing_ == kSetUp && setUpError_.isEmpty(); }

bool AccountStandingModel::offersConfirmation() const { return standing_ == int(MemberStanding::unverified); }

bool AccountStandingModel::offersTryAgain() const { return standing_ == kSetUp && !setUpError_.isEmpty(); }

void AccountStandingModel::finish() {
  ProviderContainer* c = container();
  if (!c || c->isDisposed()) return;
  // Cleared before the steps start, so that a retry takes the page from the error text back to the
  // spinner.
  setUpError_.clear();
  Q_EMIT changed();
  // The returned task is dropped: a QCoro task starts at once and carries on without its handle.
  // Nobody would see an exception from it, so the steps catch their failures themselves.
  finishSteps(this, c);
}

QCoro::Task<void> AccountStandingModel::finishSteps(QPointer<AccountStandingModel> self, ProviderContainer* container) {
  std::exception_ptr failure;
  try {
    // Both reads come before the first suspension, right after finish checked the container; it
    // isn't touched again after the wait.
    const std::string businessId = container->read(currentBusinessIdProvider);
    // A copy in the coroutine's frame, so the callback being awaited stays alive until the step
    // ends.
    const AccountActions actions = container->read(accountActionsProvider);
    co_await actions.finishRegistration(businessId);
  } catch (...) {
    failure = std::current_exception();
  }
  // Success changes nothing here: the spinner stays until setStanding brings another standing.
  if (!failure) co_return;
  // Reported before the check of self, so that a failure is recorded even when the page has
  // closed.
  ErrorReporter::reportUnexpected(failure, {}, QStringLiteral("finish owner registration"));
  if (!self) co_return;
  self->setUpError_ = friendlyError(failure, QStringLiteral("Couldn't create the restaurant. Try again."));
  Q_EMIT self->changed();
}

void AccountStandingModel::resend() {
  ProviderContainer* c = container();
  if (busy_ || !c || c->isDisposed()) return;
  // Set before the steps start. A task that never suspends clears the flag before the call
  // returns, and setting it afterwards would leave the page busy for good.
  busy_ = true;
  Q_EMIT changed();
  resendSteps(this, c);
}

QCoro::Task<void> AccountStandingModel::resendSteps(QPointer<AccountStandingModel> self, ProviderContainer* container) {
  // Copied before the wait, so the toast names the address held when the step began, even if the
  // property changes meanwhile.
  const QString email = self->email_;
  std::exception_ptr failure;
  try {
    const AccountActions actions = container->read(accountActionsProvider);
    co_await actions.sendVerification();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) ErrorReporter::reportUnexpected(failure, {}, QStringLiteral("action failed: Couldn't send the email. Try again in a minute."));
  if (!self) co_return;
  if (failure) {
    self->toast(NotifyKind::Error, friendlyError(failure, QStringLiteral("Couldn't send the email. Try again in a minute.")));
  } else {
    self->toast(NotifyKind::Success, QStringLiteral("Sent. Check ") + email + QStringLiteral("."));
  }
  self->busy_ = false;
  Q_EMIT self->changed();
}

void AccountStandingModel::confirm() {
  ProviderContainer* c = container();
  if (busy_ || !c || c->isDisposed()) return;
  busy_ = true;
  Q_EMIT changed();
  confirmSteps(this, c);
}

QCoro::Task<void> AccountStandingModel::confirmSteps(QPointer<AccountStandingModel> self, ProviderContainer* container) {
  bool confirmed = false;
  std::exception_ptr failure;
  try {
    const AccountActions actions = container->read(accountActionsProvider);
    confirmed = co_await actions.confirmIfVerified();
  } catch (...) {
    failure = std::current_exception();
  }
  const QString failureText = QStringLiteral("Couldn't check your email. Check your network and try again.");
  if (failure) ErrorReporter::reportUnexpected(failure, {}, QStringLiteral("action failed: ") + failureText);
  if (!self) co_return;
  // Cleared before the outcomes are told apart, so that each branch below leaves the page usable
  // again.
  self->busy_ = false;
  Q_EMIT self->changed();
  if (failure) {
    self->toast(NotifyKind::Error, friendlyError(failure, failureText));
  } else if (confirmed) {
    // The container may have been disposed during the wait, so it is asked again. A confirmed
    // address gets no toast; it is passed to the notifier, and the standing isn't changed here.
    if (!container->isDisposed()) container->read(signedInEmailConfirmedProvider.notifier())->markConfirmed();
  } else {
    // The check itself worked and the answer was no, which isn't a failure, so it is shown as
    // information and not reported.
    self->toast(NotifyKind::Info, QStringLiteral("Not confirmed yet. Open the link in the email, then try again."));
  }
}

void AccountStandingModel::signOut() {
  ProviderContainer* c = container();
  // The view is required here because askAndSignOut takes it; resending and confirming can run
  // with a container alone.
  if (busy_ || !c || c->isDisposed() || !view_) return;
  askAndSignOut(view_, *c);
}

}  // namespace quorvel
