/*
 * Declares the state behind the join page and the properties through which QML shows and edits it.
 * Fields are written by the property setters, the invokables move between steps or start a
 * request, and the private coroutines write the outcome back. Properties that can vary share the
 * one changed() signal, so a single emission refreshes values that depend on each other, such as
 * confirmationError after an edit of password. A view or a container has to be set before either
 * submit call can start.
 */
#pragma once

#include "features/auth/presentation/auth_texts.h"
#include "features/auth/models/invite_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

// Forward declarations suffice for the pointers here; moc needs the full AppRouter for the
// property, which Q_MOC_INCLUDE supplies to its generated code.
class AppRouter;
class ProviderContainer;

// The brain of "/join": the codes step (restaurant and invite looked up) and the password step
// (name, password, privacy tick, joining). Every text the person reads is here. A page that has
// gone is not touched after a look-up or the joining.
class JoinWithInviteModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_MOC_INCLUDE("core/routes/app_routes.h")
  Q_PROPERTY(quorvel::AuthTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY changed)
  Q_PROPERTY(quorvel::AppRouter* router READ router WRITE setRouter NOTIFY changed)
  Q_PROPERTY(int step READ step NOTIFY changed)
  Q_PROPERTY(QString businessCode READ businessCode WRITE setBusinessCode NOTIFY changed)
  Q_PROPERTY(QString inviteCode READ inviteCode WRITE setInviteCode NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY changed)
  Q_PROPERTY(bool privacyTicked READ privacyTicked WRITE setPrivacyTicked NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
  Q_PROPERTY(bool confirmationHidden READ confirmationHidden NOTIFY changed)
  Q_PROPERTY(QString passwordToggleIcon READ passwordToggleIcon NOTIFY changed)
  Q_PROPERTY(QString confirmationToggleIcon READ confirmationToggleIcon NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString businessCodeError READ businessCodeError NOTIFY changed)
  Q_PROPERTY(QString inviteCodeError READ inviteCodeError NOTIFY changed)
  Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
  Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY changed)
  Q_PROPERTY(QString privacyError READ privacyError NOTIFY changed)
  Q_PROPERTY(QString businessName READ businessName NOTIFY changed)
  Q_PROPERTY(QString inviteEmail READ inviteEmail NOTIFY changed)
  Q_PROPERTY(QString inviteRole READ inviteRole NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
  Q_PROPERTY(QString businessCodeHint READ businessCodeHint CONSTANT)
  Q_PROPERTY(QString inviteCodeHint READ inviteCodeHint CONSTANT)
  Q_PROPERTY(QString notYouText READ notYouText CONSTANT)
  // The privacy tick box's sentence, styled, "Privacy Notice" opening "/legal".
  Q_PROPERTY(QString sentence READ sentence CONSTANT)
 public:
  AuthTexts* texts() const { return texts_; }
  explicit JoinWithInviteModel(QObject* parent = nullptr);
  ~JoinWithInviteModel() override;

  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* view);
  // Returns the effective router, which is the application's own when none was set, so reading the
  // property can give a value that was not written to it.
  AppRouter* router() const;
  void setRouter(AppRouter* router);
  // Takes precedence over the container found through the view. It is not a QML property and emits
  // nothing; passing null restores the look-up through the view.
  void setContainer(ProviderContainer* container) { container_ = container; }

  // 0 is the codes step and 1 the password step; no other value is assigned.
  int step() const { return step_; }
  QString businessCode() const { return businessCode_; }
  void setBusinessCode(const QString& code);
  QString inviteCode() const { return inviteCode_; }
  void setInviteCode(const QString& code);
  QString name() const { return name_; }
  void setName(const QString& name);
  QString password() const { return password_; }
  void setPassword(const QString& password);
  QString confirmation() const { return confirmation_; }
  void setConfirmation(const QString& confirmation);
  bool privacyTicked() const { return privacyTicked_; }
  void setPrivacyTicked(bool ticked);
  bool busy() const { return busy_; }
  bool passwordHidden() const { return passwordHidden_; }
  bool confirmationHidden() const { return confirmationHidden_; }
  QString passwordToggleIcon() const;
  QString confirmationToggleIcon() const;
  // Message of the last failed request, kept apart from the field errors below, which are derived
  // from the current input and are empty when the field passes.
  QString error() const { return error_; }
  QString businessCodeError() const;
  QString inviteCodeError() const;
  QString nameError() const;
  QString passwordError() const;
  QString confirmationError() const;
  QString privacyError() const;
  // Filled by a successful code check and kept by goBack(), unlike the invite's email and role.
  QString businessName() const { return businessName_; }
  QString inviteEmail() const;
  QString inviteRole() const;
  static QString title() { return QStringLiteral("Join with Invite"); }
  static QString subtitle() { return QStringLiteral("Enter the codes the owner shared with you."); }
  static QString businessCodeHint() { return QStringLiteral("e.g. QRV-ABC-1234"); }
  static QString inviteCodeHint() { return QStringLiteral("e.g. K7M2QX9P"); }
  static QString notYouText() { return QStringLiteral("Not you? Go back and check the codes."); }
  // Depends on no member, which is why the property can be CONSTANT.
  static QString sentence();

  // "Continue": looks both codes up; false when a check fails or a step runs.
  Q_INVOKABLE bool submitCodes();
  // "Create Account": joins; false when a check fails or a step runs.
  Q_INVOKABLE bool submitRegistration();
  Q_INVOKABLE void goBack();
  // Leaves the page through the router; goBack() only returns to the codes step within it.
  Q_INVOKABLE void backToSignIn();
  Q_INVOKABLE void togglePasswordHidden();
  Q_INVOKABLE void toggleConfirmationHidden();

 Q_SIGNALS:
  // Carries no hint of what changed, so bindings on the notifying properties are evaluated again
  // on each emission.
  void changed();

 private:
  // May be null when neither a container nor a usable view was set; the submit calls then return
  // false without turning busy on.
  ProviderContainer* container() const;
  void edited();
  // Takes the trimmed, upper-cased codes. Failures end up in error_ instead of leaving the
  // coroutine as exceptions.
  static QCoro::Task<void> checkCodes(QPointer<JoinWithInviteModel> self, ProviderContainer* container,
                                      QString businessCode, QString inviteCode);
  // Receives its own copy of the invite and password, so edits made while it runs do not reach the
  // request.
  static QCoro::Task<void> join(QPointer<JoinWithInviteModel> self, ProviderContainer* container, QString name,
                                InviteModel invite, QString password);

  // QPointer because the item belongs to the QML scene and may be destroyed first; the pointer
  // then reads as null.
  QPointer<QQuickItem> view_;
  QPointer<AppRouter> router_;
  // Not owned: nothing here deletes it, so whoever sets it must keep it valid while the model can
  // still start a request.
  ProviderContainer* container_ = nullptr;
  int step_ = 0;
  QString businessCode_;
  QString inviteCode_;
  QString name_;
  QString password_;
  QString confirmation_;
  bool privacyTicked_ = false;
  // True from an accepted submit until it fails, or until a code check ends. After a successful
  // joining it stays true, which blocks a second registration.
  bool busy_ = false;
  bool passwordHidden_ = true;
  bool confirmationHidden_ = true;
  QString error_;
  QString businessName_;
  // Set only together with step_ = 1 and reset together with step_ = 0.
  std::optional<InviteModel> invite_;
  // Parented to the model, so it lives as long as the model and needs no delete.
  AuthTexts* texts_ = new AuthTexts(this);
};

}  // namespace quorvel
