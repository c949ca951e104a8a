/*
 * Runs the two-step joining of a business by invite. submitCodes() starts checkCodes(), which
 * finds the business, validates the invite within it, then stores the invite and moves step_ from
 * 0 to 1. submitRegistration() hands that stored invite, with the name and password, to join().
 * busy_ keeps a second request from starting while one runs, and changed() makes QML read the
 * properties again. Both coroutines hold the model through a QPointer and test it after waiting,
 * since the page may have closed meanwhile.
 */
#include "features/auth/presentation/join_with_invite_model.h"

#include "core/errors/error_messages.h"
#include "core/providers/provider_container.h"
#include "core/routes/app_routes.h"
#include "features/auth/models/account_forms.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/presentation/legal_sentence.h"
#include "features/auth/services/invite_service.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

JoinWithInviteModel::JoinWithInviteModel(QObject* parent) : QObject(parent) {}

JoinWithInviteModel::~JoinWithInviteModel() = default;

void JoinWithInviteModel::setView(QQuickItem* view) {
  if (view_ == view) return;
  view_ = view;
  Q_EMIT changed();
}

// Falls back to the application's router when none was set, and also when the one set has been
// destroyed, because the QPointer then reads as null.
AppRouter* JoinWithInviteModel::router() const { return router_ ? router_.data() : &appRouter(); }

void JoinWithInviteModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  Q_EMIT changed();
}

ProviderContainer* JoinWithInviteModel::container() const {
  return container_ ? container_ : provider_scope::containerOf(view_);
}

// Shared tail of the text setters: the message of the last request no longer fits the new input,
// so it goes. The per-field errors need no clearing, as they are worked out on each read.
void JoinWithInviteModel::edited() {
  error_.clear();
  Q_EMIT changed();
}

void JoinWithInviteModel::setBusinessCode(const QString& code) {
  if (businessCode_ == code) return;
  businessCode_ = code;
  edited();
}

void JoinWithInviteModel::setInviteCode(const QString& code) {
  if (inviteCode_ == code) return;
  inviteCode_ = code;
  edited();
}

void JoinWithInviteModel::setName(const QString& name) {
  if (name_ == name) return;
  name_ = name;
  edited();
}

void JoinWithInviteModel::setPassword(const QString& password) {
  if (password_ == password) return;
  password_ = password;
  edited();
}

void JoinWithInviteModel::setConfirmation(const QString& confirmation) {
  if (confirmation_ == confirmation) return;
  confirmation_ = confirmation;
  edited();
}

// Ignored while a request runs. Unlike the text setters it leaves error_ standing.
void JoinWithInviteModel::setPrivacyTicked(bool ticked) {
  if (privacyTicked_ == ticked || busy_) return;
  privacyTicked_ = ticked;
  Q_EMIT changed();
}

QString JoinWithInviteModel::passwordToggleIcon() const {
  return passwordHidden_ ? QStringLiteral("visibility") : QStringLiteral("visibility_off");
}

QString JoinWithInviteModel::confirmationToggleIcon() const {
  return confirmationHidden_ ? QStringLiteral("visibility") : QStringLiteral("visibility_off");
}

QString JoinWithInviteModel::businessCodeError() const {
  return businessCode_.trimmed().isEmpty() ? QStringLiteral("Enter the business code.") : QString();
}

QString JoinWithInviteModel::inviteCodeError() const {
  return inviteCode_.trimmed().isEmpty() ? QStringLiteral("Enter the invite code.") : QString();
}

QString JoinWithInviteModel::nameError() const { return displayNameProblem(name_).value_or(QString()); }

// Counts UTF-16 units of the untrimmed text: "abcde" gives 5 and is refused, "abcdef" gives 6 and
// passes.
QString JoinWithInviteModel::passwordError() const {
  return password_.size() < 6 ? QStringLiteral("Use at least 6 characters.") : QString();
}

// Two empty fields count as a match here; passwordError() is what stops that case.
QString JoinWithInviteModel::confirmationError() const {
  return confirmation_ != password_ ? QStringLiteral("Passwords do not match.") : QString();
}

QString JoinWithInviteModel::privacyError() const {
  return privacyTicked_ ? QString() : QStringLiteral("Tick the box to continue.");
}

QString JoinWithInviteModel::inviteEmail() const {
  return invite_ ? QString::fromStdString(invite_->email) : QString();
}

QString JoinWithInviteModel::inviteRole() const {
  return invite_ ? QString::fromStdString(invite_->roleName) : QString();
}

QString JoinWithInviteModel::sentence() { return legalSentenceText(legalSentenceParts(LegalSentence::privacyOnly)); }

void JoinWithInviteModel::togglePasswordHidden() {
  passwordHidden_ = !passwordHidden_;
  Q_EMIT changed();
}

void JoinWithInviteModel::toggleConfirmationHidden() {
  confirmationHidden_ = !confirmationHidden_;
  Q_EMIT changed();
}

void JoinWithInviteModel::backToSignIn() { router()->navigate(QStringLiteral("/login")); }

// Dropping the invite empties inviteEmail and inviteRole and makes submitRegistration() refuse
// until the codes are checked again. The typed codes stay, ready for correction.
void JoinWithInviteModel::goBack() {
  step_ = 0;
  error_.clear();
  invite_.reset();
  Q_EMIT changed();
}

bool JoinWithInviteModel::submitCodes() {
  if (busy_ || step_ != 0 || !businessCodeError().isEmpty() || !inviteCodeError().isEmpty()) return false;
  ProviderContainer* c = container();
  if (!c) return false;
  // Set before the coroutine starts, because a QCoro task runs at once up to its first real wait.
  // Setting it afterwards could overwrite the reset made by a check that finished immediately.
  busy_ = true;
  error_.clear();
  Q_EMIT changed();
  // Codes are normalised only for the request, so " qrv-abc-1234 " is sent as "QRV-ABC-1234" while
  // the field keeps what was typed.
  checkCodes(this, c, businessCode_.trimmed().toUpper(), inviteCode_.trimmed().toUpper());
  return true;
}

// Static with by-value parameters, so the coroutine frame owns its copies and never relies on an
// implicit `this` after a wait.
QCoro::Task<void> JoinWithInviteModel::checkCodes(QPointer<JoinWithInviteModel> self, ProviderContainer* container,
                                                  QString businessCode, QString inviteCode) {
  std::exception_ptr failure;
  std::optional<JoinedBusiness> business;
  std::optional<InviteModel> invite;
  try {
    // The shared_ptr keeps the service alive across both waits; the container itself is not used
    // after this read.
    const std::shared_ptr<StaffJoin> join = container->read(staffJoinProvider);
    business = co_await join->lookupBusiness(businessCode.toStdString());
    // Validation needs the id from the first look-up, and is skipped when the page closed during
    // it.
    if (self && business) invite = co_await join->validateInvite(business->businessId, inviteCode.toStdString());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    self->error_ = friendlyError(failure, QStringLiteral("Something went wrong. Try again."));
  } else if (!business) {
    self->error_ = QStringLiteral("Business code not found. Check and try again.");
  } else if (!invite) {
    self->error_ = QString::fromUtf8(InviteService::kInvalidInviteMessage);
  } else {
    self->businessName_ = QString::fromStdString(business->businessName);
    self->invite_ = invite;
    // Prefills the name from the invite, replacing anything typed before; it can still be edited
    // in step 1.
    self->name_ = QString::fromStdString(invite->name).trimmed();
    self->step_ = 1;
    self->error_.clear();
  }
  self->busy_ = false;
  Q_EMIT self->changed();
}

bool JoinWithInviteModel::submitRegistration() {
  if (busy_ || step_ != 1 || !invite_) return false;
  if (!nameError().isEmpty() || !passwordError().isEmpty() || !confirmationError().isEmpty() ||
      !privacyError().isEmpty())
    return false;
  ProviderContainer* c = container();
  if (!c) return false;
  busy_ = true;
  error_.clear();
  Q_EMIT changed();
  // The invite is copied, so a later goBack() resetting invite_ cannot change the running request.
  // The name is trimmed but the password goes as typed.
  join(this, c, name_.trimmed(), *invite_, password_);
  return true;
}

QCoro::Task<void> JoinWithInviteModel::join(QPointer<JoinWithInviteModel> self, ProviderContainer* container,
                                            QString name, InviteModel invite, QString password) {
  std::exception_ptr failure;
  try {
    const std::shared_ptr<StaffJoin> joining = container->read(staffJoinProvider);
    co_await joining->registerStaff(name.toStdString(), std::move(invite), password.toStdString());
  } catch (...) {
    failure = std::current_exception();
  }
  // Joined: the router leaves "/join" once the set-up hold is released; busy stays on.
  if (!self || !failure) co_return;
  // Only a failure gets here. step_ and the fields are untouched, so the person can submit again
  // from the same step.
  self->busy_ = false;
  self->error_ = friendlyError(failure, QStringLiteral("Couldn't create the account. Check your codes and try again."));
  Q_EMIT self->changed();
}

}  // namespace quorvel
