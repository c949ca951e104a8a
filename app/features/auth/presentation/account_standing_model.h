/*
 * Declares the state that QML binds to on the account standing page. View, standing and e-mail are
 * written from outside, and the texts and offers are computed on each read, so the single
 * changed() signal serves them together. Completion of the element is tracked because setting the
 * standing can start work that needs the view. C++ code can supply a container and toasts in place
 * of those found through the view.
 */
#pragma once

#include "features/auth/presentation/auth_texts.h"
#include "features/auth/presentation/screen_toasts.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class ProviderContainer;

// The brain of the account standing page: what each standing says and offers, finishing an
// interrupted restaurant set-up, sending the confirmation e-mail again and checking it.
class AccountStandingModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(quorvel::AuthTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY changed)
  // A MemberStanding, as the shell gives it.
  Q_PROPERTY(int standing READ standing WRITE setStanding NOTIFY changed)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString icon READ icon NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY changed)
  Q_PROPERTY(bool offersConfirmation READ offersConfirmation NOTIFY changed)
  Q_PROPERTY(bool offersTryAgain READ offersTryAgain NOTIFY changed)
 public:
  AuthTexts* texts() const { return texts_; }
  explicit AccountStandingModel(QObject* parent = nullptr);
  ~AccountStandingModel() override;

  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* view);
  // The container isn't owned. Running steps hold the same bare pointer, so it has to outlive them
  // as well as the model.
  void setContainer(ProviderContainer* container) { container_ = container; }
  void setToasts(ScreenToasts toasts) { toasts_ = std::move(toasts); }

  int standing() const { return standing_; }
  void setStanding(int standing);
  QString email() const { return email_; }
  void setEmail(const QString& email);
  bool busy() const { return busy_; }
  // Not a QML property; the page gets this text through message.
  QString setUpError() const { return setUpError_; }
  QString icon() const;
  QString title() const;
  QString message() const;
  bool showsSpinner() const;
  bool offersConfirmation() const;
  bool offersTryAgain() const;

  Q_INVOKABLE void resend();
  Q_INVOKABLE void confirm();
  // Runs the same finish as entering the set-up standing, without looking at busy_.
  Q_INVOKABLE void tryAgain() { finish(); }
  Q_INVOKABLE void signOut();

  // Nothing is needed at this point, but QQmlParserStatus declares the method pure virtual.
  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void changed();

 private:
  bool keepsMailAsFiles() const;
  ProviderContainer* container() const;
  void toast(NotifyKind::Value kind, const QString& text) const;
  void finish();
  // Static with a QPointer, because a member coroutine would keep a bare `this` that dangles if
  // the model is destroyed during the wait.
  static QCoro::Task<void> finishSteps(QPointer<AccountStandingModel> self, ProviderContainer* container);
  static QCoro::Task<void> resendSteps(QPointer<AccountStandingModel> self, ProviderContainer* container);
  static QCoro::Task<void> confirmSteps(QPointer<AccountStandingModel> self, ProviderContainer* container);

  // Becomes null by itself when the item is destroyed, which signOut checks for.
  QPointer<QQuickItem> view_;
  ProviderContainer* container_ = nullptr;
  ScreenToasts toasts_;
  // Matches no MemberStanding. setUpUnfinished is 0, so starting at 0 would make setStanding take
  // it for unchanged and never start the finish.
  int standing_ = -1;
  QString email_;
  bool busy_ = false;
  QString setUpError_;
  // Set once by componentComplete; until then setStanding stores a set-up standing without
  // starting the finish.
  bool complete_ = false;
  AuthTexts* texts_ = new AuthTexts(this);
};

}  // namespace quorvel
