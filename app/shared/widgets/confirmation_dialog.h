#pragma once

#include "shared/widgets/app_action.h"
#include "shared/widgets/app_notify.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

inline const QString kRiskWorkFailureText = QStringLiteral("Couldn't finish that. Try again.");
inline const QString kReasonRequiredText = QStringLiteral("Enter a reason.");

// The reason field's error: "Enter a reason." while the trimmed text is empty, "A reason can be at
// most 200 characters." over its limit.
QString reasonError(const QString& text);

// The bare question: true only when the confirm button was pressed (back key and Cancel: false).
QCoro::Task<bool> confirmRisk(QPointer<QQuickItem> context, RiskQuestion question);

struct RiskFlow {
  AppAction::Precheck precheck;             // runs first; the flow stops unless it gives true
  std::optional<RiskQuestion> thenAsk;      // a second question after the first
  AppAction::RiskWork work;                 // none: confirming is the act
  std::function<void()> thenOnScreen;       // after a work that acted, while the screen is there
};

// Asks, then runs the work through the shared run step. A refused precheck, a cancelled
// question or a screen that went away ends quietly; a failing work ends as a report and toast.
QCoro::Task<void> askRisk(QPointer<QQuickItem> context, RiskQuestion question, RiskFlow flow);

struct ReasonFlow {
  AppAction::Precheck precheck;
  AppAction::ReasonWork work;
  std::function<void(QString)> thenOnScreen;
};

// As askRisk, with a written reason (trimmed) asked for in the question itself.
QCoro::Task<void> askRiskWithReason(QPointer<QQuickItem> context, RiskQuestion question, ReasonPrompt reason,
                                    ReasonFlow flow);

// The work of a confirmed risky act through the run step with "Couldn't finish that. Try
// again."; gives the work's own flag, or false when it failed.
QCoro::Task<bool> runRiskWork(AppNotifier notifier, std::function<QCoro::Task<bool>()> work);

}  // namespace quorvel
