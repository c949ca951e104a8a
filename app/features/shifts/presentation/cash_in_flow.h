#pragma once

// The user flow around the cash-in action: a question naming the day, then the action through
// the shared run step with its toasts.

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class ProviderContainer;

inline const QString kCashInFailureText = QStringLiteral("Couldn't cash in. Try again.");

// "Start taking orders for Monday 5 Jan." or, without a day, "Start taking orders.".
QString cashInQuestionMessage(const std::optional<std::string>& previewDay);

// Does nothing without a cash-in action. The previewed day is worked out when the question
// opens; the day recorded when the action runs. A screen gone after the question does nothing.
QCoro::Task<void> startCashIn(QPointer<QQuickItem> context);

}  // namespace quorvel
