/*
 * Declares the login page's state, its QML properties and the two requests it can start. QML
 * writes email and password, reads the errors and labels derived from them and from the mode, and
 * calls submit(). The varying properties share changed(), so a flip of the mode refreshes the
 * labels and passwordError at once. The router, container and toasts can each be replaced from
 * outside and otherwise have a default found at the time of use.
 */
#pragma once

#include "features/auth/presentation/auth_texts.h"
#include "features/auth/presentation/screen_toasts.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class AppRouter;
class ProviderContainer;

// The brain of "/login": sign-in and password-reset modes, the form's rules, the busy overlay,
// and the toasts of both steps. A screen that has gone is not touched after a step.
class LoginViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_MOC_INCLUDE("core/routes/app_routes.h")
  Q_PROPERTY(quorvel::AuthTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY changed)
  Q_PROPERTY(quorvel::AppRouter* router READ router WRITE setRouter NOTIFY changed)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(bool resetting READ resetting NOTIFY changed)
  Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
  Q_PROPERTY(QString passwordToggleIcon READ passwordToggleIcon NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString busyMessage READ busyMessage NOTIFY changed)
  Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
  Q_PROPERTY(QString resetTitle READ resetTitle CONSTANT)
  Q_PROPERTY(QString resetHelp READ resetHelp CONSTANT)
  Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
  Q_PROPERTY(QString modeLinkLabel READ modeLinkLabel NOTIFY changed)
 public:
  AuthTexts* texts() const { return texts_; }
  explicit LoginViewModel(QObject* parent = nullptr);
  ~LoginViewModel() override;

  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* view);
  AppRouter* router() const;
  void setRouter(AppRouter* router);
  // Not owned, and set without a signal because no property exposes it.
  void setContainer(ProviderContainer* container) { container_ = container; }
  // Replaces the window's toasts; an empty function brings them back.
  void setToasts(ScreenToasts toasts) { toasts_ = std::move(toasts); }

  QString email() const { return email_; }
  void setEmail(const QString& email);
  QString password() const { return password_; }
  void setPassword(const QString& password);
  // True in password-reset mode, false in sign-in mode.
  bool resetting() const { return resetting_; }
  bool passwordHidden() const { return passwordHidden_; }
  QString passwordToggleIcon() const;
  bool busy() const { return busy_; }
  // Keeps its last text after busy turns off, so show it only while busy is true.
  QString busyMessage() const { return busyMessage_; }
  QString emailError() const;
  // Empty when the password passes its rule, and also throughout reset mode.
  QString passwordError() const;
  static QString subtitle() { return QStringLiteral("Sign in to your restaurant"); }
  static QString resetTitle() { return QStringLiteral("Reset your password"); }
  static QString resetHelp() {
    return QStringLiteral("Enter your email to get a reset link. If it doesn't arrive, check the spam folder.");
  }
  QString mainLabel() const;
  QString modeLinkLabel() const;

  // The main action after the form validated: signs in, or sends the reset link. Refuses (false)
  // when a rule fails or a step runs.
  Q_INVOKABLE bool submit();
  Q_INVOKABLE void flipMode();
  Q_INVOKABLE void togglePasswordHidden();
  Q_INVOKABLE void goRegister();
  Q_INVOKABLE void goJoin();

 Q_SIGNALS:
  void changed();

 private:
  // Looked up on each submit, so a view set after construction is still taken into account.
  ProviderContainer* container() const;
  void toast(NotifyKind::Value kind, const QString& text) const;
  // Static, with the model passed as a QPointer and the text by value, so the request can outlive
  // the page. The password is a copy that later typing does not alter.
  static QCoro::Task<void> signIn(QPointer<LoginViewModel> self, ProviderContainer* container, QString email,
                                  QString password);
  static QCoro::Task<void> sendReset(QPointer<LoginViewModel> self, ProviderContainer* container, QString email);

  // Serves two look-ups: the container and the window's toasts. It reads as null once the item is
  // destroyed.
  QPointer<QQuickItem> view_;
  QPointer<AppRouter> router_;
  // Must stay valid while submit() can be called; the coroutines read from it before their first
  // wait and not afterwards.
  ProviderContainer* container_ = nullptr;
  ScreenToasts toasts_;
  QString email_;
  QString password_;
  bool resetting_ = false;
  bool passwordHidden_ = true;
  // Guards submit() and flipMode(); the text setters and the password toggle still work while it
  // is true.
  bool busy_ = false;
  QString busyMessage_ = QStringLiteral("Signing in...");
  // A child of the model, deleted with it by Qt.
  AuthTexts* texts_ = new AuthTexts(this);
};

}  // namespace quorvel
