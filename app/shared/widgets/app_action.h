#pragma once

#include "shared/widgets/action_bar_layout.h"
#include "shared/widgets/app_notify.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

// The question a risky action asks before its work runs, as C++ passes it around.
struct RiskQuestion {
  QString title;
  QString message;
  QString confirmLabel;
  QString icon;
  QPointer<QQmlComponent> content;  // extra content under the message
};

// The written reason a risky action may ask for.
struct ReasonPrompt {
  QString hint;
  QString notice;  // an amber notice above the field, e.g. the amount to refund
};

// A risky action's question, as QML declares it.
class AppRiskConfirm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title MEMBER title_ NOTIFY changed)
  Q_PROPERTY(QString message MEMBER message_ NOTIFY changed)
  Q_PROPERTY(QString confirmLabel MEMBER confirmLabel_ NOTIFY changed)
  Q_PROPERTY(QString icon MEMBER icon_ NOTIFY changed)
  Q_PROPERTY(QQmlComponent* content MEMBER content_ NOTIFY changed)

 public:
  explicit AppRiskConfirm(QObject* parent = nullptr) : QObject(parent) {}
  explicit AppRiskConfirm(const RiskQuestion& question, QObject* parent = nullptr);
  RiskQuestion question() const { return {title_, message_, confirmLabel_, icon_, content_}; }

 Q_SIGNALS:
  void changed();

 private:
  QString title_, message_, confirmLabel_, icon_;
  QPointer<QQmlComponent> content_;
};

class AppRiskReason : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString hint MEMBER hint_ NOTIFY changed)
  Q_PROPERTY(QString notice MEMBER notice_ NOTIFY changed)

 public:
  explicit AppRiskReason(QObject* parent = nullptr) : QObject(parent) {}
  ReasonPrompt prompt() const { return {hint_, notice_}; }

 Q_SIGNALS:
  void changed();

 private:
  QString hint_, notice_;
};

// One button that starts something. Leaving every handler out is how a screen disables it.
// QML gives the plain press as `onTriggered` and the step after a confirmed risky work as
// `onConfirmed(reason)`; view models give the C++ handlers.
class AppAction : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed FINAL)
  Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed FINAL)
  Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY changed FINAL)
  Q_PROPERTY(bool submitsForm READ submitsForm WRITE setSubmitsForm NOTIFY changed FINAL)
  Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY changed FINAL)
  Q_PROPERTY(bool secondary READ secondary WRITE setSecondary NOTIFY changed FINAL)
  Q_PROPERTY(quorvel::AppRiskConfirm* risk READ risk WRITE setRisk NOTIFY changed FINAL)
  Q_PROPERTY(quorvel::AppRiskReason* reason READ reason WRITE setReason NOTIFY changed FINAL)
  Q_PROPERTY(QJSValue handler READ handler WRITE setHandler NOTIFY changed FINAL)
  Q_PROPERTY(bool hasHandler READ hasHandler NOTIFY changed FINAL)

 public:
  enum Kind { Main, Action, Dismiss, Risky, RiskCheck };
  Q_ENUM(Kind)

  using Precheck = std::function<QCoro::Task<bool>()>;
  using RiskWork = std::function<QCoro::Task<bool>(AppNotifier)>;
  using ReasonWork = std::function<QCoro::Task<bool>(QString reason, AppNotifier)>;

  explicit AppAction(QObject* parent = nullptr) : QObject(parent) {}
  AppAction(QString label, Kind kind, QObject* parent = nullptr);

  QString label() const { return label_; }
  void setLabel(const QString& label);
  Kind kind() const { return kind_; }
  void setKind(Kind kind);
  QString icon() const { return icon_; }
  void setIcon(const QString& icon);
  bool submitsForm() const { return submitsForm_; }
  void setSubmitsForm(bool value);
  bool busy() const { return busy_; }
  void setBusy(bool value);
  bool secondary() const { return secondary_; }
  void setSecondary(bool value);
  AppRiskConfirm* risk() const { return risk_; }
  void setRisk(AppRiskConfirm* risk);
  AppRiskReason* reason() const { return reason_; }
  void setReason(AppRiskReason* reason);

  // The plain press as a QML function; null leaves the action without it.
  QJSValue handler() const { return handler_; }
  void setHandler(const QJSValue& handler);
  void setOnPressed(std::function<void()> handler);
  void setPrecheck(Precheck precheck);
  void setRiskWork(RiskWork work);
  void setReasonWork(ReasonWork work);
  void setThenOnScreen(std::function<void()> step);
  void setThenOnScreenWithReason(std::function<void(QString)> step);

  const Precheck& precheck() const { return precheck_; }
  const RiskWork& riskWork() const { return riskWork_; }
  const ReasonWork& reasonWork() const { return reasonWork_; }

  // Enabled (before the bar's lock) when any handler is there.
  bool hasHandler() const;
  ActionKind layoutKind() const { return ActionKind(int(kind_)); }

  // The plain press: the C++ handler, then the QML one.
  void press();
  // The after-step of a confirmed risky work, while the screen is still there.
  void runThenOnScreen(const std::optional<QString>& reason);

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void changed();
  void triggered();
  void confirmed(const QString& reason);

 private:
  bool qmlHandles(const char* signalSignature) const;

  QString label_;
  Kind kind_ = Action;
  QString icon_;
  bool submitsForm_ = false;
  bool busy_ = false;
  bool secondary_ = false;
  QPointer<AppRiskConfirm> risk_;
  QPointer<AppRiskReason> reason_;
  QJSValue handler_;
  std::function<void()> onPressed_;
  Precheck precheck_;
  RiskWork riskWork_;
  ReasonWork reasonWork_;
  std::function<void()> thenOnScreen_;
  std::function<void(QString)> thenOnScreenWithReason_;
  bool qmlTriggered_ = false;
  bool qmlConfirmed_ = false;
};

}  // namespace quorvel
