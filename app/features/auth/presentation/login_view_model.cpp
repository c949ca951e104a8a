/*
 * Drives the login form in its two modes, signing in and asking for a password reset. submit()
 * checks the fields for the current mode, turns busy_ on and starts signIn() or sendReset(); the
 * coroutine waits for the account action, reports by toast and turns busy_ off. Results are not
 * kept as an error property, so the toast is the one place a failed request shows. After the wait
 * the model is touched only if its QPointer is still set.
 */
#include "features/auth/presentation/login_view_model.h"

#include "core/errors/error_messages.h"
#include "core/providers/provider_container.h"
#include "core/routes/app_routes.h"
#include "features/auth/models/account_forms.h"
#include "features/auth/presentation/account_actions.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

LoginViewModel::LoginViewModel(QObject* parent) : QObject(parent) {}

LoginViewModel::~LoginViewModel() = default;

void LoginViewModel::setView(QQuickItem* view) {
  if (view_ == view) return;
  view_ = view;
  Q_EMIT changed();
}

AppRouter* LoginViewModel::router() const { return router_ ? router_.data() : &appRouter(); }

void LoginViewModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  Q_EMIT changed();
}

// An explicitly set container wins; otherwise the one belonging to the view is used, which may be
// null.
ProviderContainer* LoginViewModel::container() const {
  return container_ ? container_ : provider_scope::containerOf(view_);
}

// Uses the injected toast function when there is one and the view's window otherwise, so the
// messages can be captured without a window.
void LoginViewModel::toast(NotifyKind::Value kind, const QString& text) const {
  if (toasts_) {
    toasts_(kind, text);
  } else {
    windowToasts(view_)(kind, text);
  }
}

void LoginViewModel::setEmail(const QString& email) {
  if (email_ == email) return;
  email_ = email;
  Q_EMIT changed();
}

void LoginViewModel::setPassword(const QString& password) {
  if (password_ == password) return;
  password_ = password;
  Q_EMIT changed();
}

QString LoginViewModel::passwordToggleIcon() const {
  return passwordHidden_ ? QStringLiteral("visibility") : QStringLiteral("visibility_off");
}

QString LoginViewModel::emailError() const { return emailProblem(email_).value_or(QString()); }

// Reset mode needs no password. With an empty password field submit() would refuse to sign in, yet
// can still send a reset link, as this returns an empty string.
QString LoginViewModel::passwordError() const {
  if (resetting_) return {};
  return passwordProblem(password_).value_or(QString());
}

QString LoginViewModel::mainLabel() const {
  return resetting_ ? AuthTexts::sendResetLink() : AuthTexts::signIn();
}

QString LoginViewModel::modeLinkLabel() const {
  return resetting_ ? AuthTexts::backToSignIn() : AuthTexts::forgotPassword();
}

// Blocked while busy, because the running request was chosen by this mode and sendReset() changes
// it on success. Email and password are kept across the flip.
void LoginViewModel::flipMode() {
  if (busy_) return;
  resetting_ = !resetting_;
  Q_EMIT changed();
}

void LoginViewModel::togglePasswordHidden() {
  passwordHidden_ = !passwordHidden_;
  Q_EMIT changed();
}

void LoginViewModel::goRegister() { router()->navigate(QStringLiteral("/register")); }

void LoginViewModel::goJoin() { router()->navigate(QStringLiteral("/join")); }

bool LoginViewModel::submit() {
  if (busy_ || !emailError().isEmpty() || !passwordError().isEmpty()) return false;
  ProviderContainer* c = container();
  if (!c) return false;
  busy_ = true;
  // Chosen before changed() is emitted, so the overlay appears with the message of the current
  // mode.
  busyMessage_ = resetting_ ? QStringLiteral("Sending reset link...") : QStringLiteral("Signing in...");
  Q_EMIT changed();
  if (resetting_) {
    sendReset(this, c, email_.trimmed());
  } else {
    // The email is trimmed for the request, but the password is passed as typed since spaces may
    // belong to it.
    signIn(this, c, email_.trimmed(), password_);
  }
  return true;
}

QCoro::Task<void> LoginViewModel::signIn(QPointer<LoginViewModel> self, ProviderContainer* container, QString email,
                                         QString password) {
  std::exception_ptr failure;
  try {
    const AccountActions actions = container->read(accountActionsProvider);
    co_await actions.signIn(email.toStdString(), password.toStdString());
  } catch (...) {
    failure = std::current_exception();
  }
  // The exception was stored rather than handled in the catch, so this one test covers success and
  // failure before any member is used.
  if (!self) co_return;
  if (failure) self->toast(NotifyKind::Error, friendlyError(failure, QStringLiteral("Couldn't sign in. Try again.")));
  // Cleared on success too; no navigation is done here.
  self->busy_ = false;
  Q_EMIT self->changed();
}

QCoro::Task<void> LoginViewModel::sendReset(QPointer<LoginViewModel> self, ProviderContainer* container,
                                            QString email) {
  std::exception_ptr failure;
  try {
    const AccountActions actions = container->read(accountActionsProvider);
    co_await actions.sendPasswordReset(email.toStdString());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    self->toast(NotifyKind::Error, friendlyError(failure, QStringLiteral("Couldn't send the reset link. Try again.")));
  } else {
    // Worded conditionally, so the message does not tell whether the address has an account.
    self->toast(NotifyKind::Success, QStringLiteral("If an account uses this email, a reset link has been sent."));
    // Only success returns to sign-in mode; after a failure the reset form stays open for another
    // try.
    self->resetting_ = false;
  }
  self->busy_ = false;
  Q_EMIT self->changed();
}

}  // namespace quorvel
