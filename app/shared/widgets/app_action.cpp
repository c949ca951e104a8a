/*
 * Stores what a button shows and the handlers behind it, and runs them when the bar asks. The
 * setters emit changed, the one signal behind all the properties, so hasHandler is read again
 * whenever a handler comes or goes. A plain press ends in triggered and a confirmed risky work in
 * confirmed, which is where QML's own handlers join in.
 */
#include "shared/widgets/app_action.h"

#include <QDebug>
#include <QMetaMethod>

namespace quorvel {

AppRiskConfirm::AppRiskConfirm(const RiskQuestion& question, QObject* parent)
    : QObject(parent),
      title_(question.title),
      message_(question.message),
      confirmLabel_(question.confirmLabel),
      icon_(question.icon),
      content_(question.content) {}

AppAction::AppAction(QString label, Kind kind, QObject* parent) : QObject(parent), label_(std::move(label)), kind_(kind) {}

// Returns from the whole setter when nothing changes, so a binding that writes the same value
// again sends no signal.
#define QUORVEL_SETTER(name, member)   \
  if (member == value) return;         \
  member = value;                      \
  Q_EMIT changed();

void AppAction::setLabel(const QString& value) { QUORVEL_SETTER(label, label_) }
void AppAction::setKind(Kind value) { QUORVEL_SETTER(kind, kind_) }
void AppAction::setIcon(const QString& value) { QUORVEL_SETTER(icon, icon_) }
void AppAction::setSubmitsForm(bool value) { QUORVEL_SETTER(submitsForm, submitsForm_) }
void AppAction::setBusy(bool value) { QUORVEL_SETTER(busy, busy_) }
void AppAction::setSecondary(bool value) { QUORVEL_SETTER(secondary, secondary_) }
void AppAction::setRisk(AppRiskConfirm* value) { QUORVEL_SETTER(risk, risk_) }
void AppAction::setReason(AppRiskReason* value) { QUORVEL_SETTER(reason, reason_) }

#undef QUORVEL_SETTER

void AppAction::setHandler(const QJSValue& handler) {
  handler_ = handler;
  Q_EMIT changed();
}

// A std::function can't be compared with another, so this setter and those below signal on every
// call.
void AppAction::setOnPressed(std::function<void()> handler) {
  onPressed_ = std::move(handler);
  Q_EMIT changed();
}
void AppAction::setPrecheck(Precheck precheck) {
  precheck_ = std::move(precheck);
  Q_EMIT changed();
}
void AppAction::setRiskWork(RiskWork work) {
  riskWork_ = std::move(work);
  Q_EMIT changed();
}
void AppAction::setReasonWork(ReasonWork work) {
  reasonWork_ = std::move(work);
  Q_EMIT changed();
}
void AppAction::setThenOnScreen(std::function<void()> step) {
  thenOnScreen_ = std::move(step);
  Q_EMIT changed();
}
void AppAction::setThenOnScreenWithReason(std::function<void(QString)> step) {
  thenOnScreenWithReason_ = std::move(step);
  Q_EMIT changed();
}

// A null or undefined QML handler isn't callable, so it leaves the action disabled unless another
// handler is there.
bool AppAction::hasHandler() const {
  return handler_.isCallable() || precheck_ || onPressed_ || riskWork_ || reasonWork_ || thenOnScreen_ || thenOnScreenWithReason_ ||
         qmlTriggered_ || qmlConfirmed_;
}

void AppAction::press() {
  if (onPressed_) onPressed_();
  if (handler_.isCallable()) {
    const QJSValue outcome = handler_.call();
    // A JavaScript exception comes back as a value instead of being thrown; it is logged, and
    // triggered is still emitted.
    if (outcome.isError()) qWarning().noquote() << "AppAction handler:" << outcome.toString();
  }
  Q_EMIT triggered();
}

void AppAction::runThenOnScreen(const std::optional<QString>& reason) {
  // What counts is whether a reason was passed, not its text: an empty one still takes the step
  // with a reason. QML gets an empty string in both cases.
  if (reason) {
    if (thenOnScreenWithReason_) thenOnScreenWithReason_(*reason);
  } else if (thenOnScreen_) {
    thenOnScreen_();
  }
  Q_EMIT confirmed(reason.value_or(QString()));
}

// The signature must be in Qt's normalized form, "confirmed(QString)" without const and reference;
// any other spelling isn't found and gives false.
bool AppAction::qmlHandles(const char* signalSignature) const {
  const int index = metaObject()->indexOfSignal(signalSignature);
  return index >= 0 && isSignalConnected(metaObject()->method(index));
}

// QML handlers are connected by the time the declaration completes.
void AppAction::componentComplete() {
  // The answers are kept from this moment, so a connection made later doesn't change hasHandler.
  qmlTriggered_ = qmlHandles("triggered()");
  qmlConfirmed_ = qmlHandles("confirmed(QString)");
  Q_EMIT changed();
}

}  // namespace quorvel
