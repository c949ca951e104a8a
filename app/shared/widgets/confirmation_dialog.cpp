#include "shared/widgets/confirmation_dialog.h"

#include "shared/widgets/app_dialog.h"

#include <QQmlComponent>

namespace quorvel {
namespace {

bool mounted(const QPointer<QQuickItem>& context) { return context && context->window(); }

QVariantMap questionProperties(const RiskQuestion& question) {
  return {{QStringLiteral("title"), question.title},
          {QStringLiteral("message"), question.message},
          {QStringLiteral("confirmLabel"), question.confirmLabel},
          {QStringLiteral("icon"), question.icon},
          {QStringLiteral("risky"), true},
          {QStringLiteral("cancelLabel"), QStringLiteral("Cancel")}};
}

}  // namespace

QString reasonError(const QString& text) { return text.trimmed().isEmpty() ? kReasonRequiredText : QString(); }

QCoro::Task<bool> confirmRisk(QPointer<QQuickItem> context, RiskQuestion question) {
  QVariantMap properties = questionProperties(question);
  if (question.content) properties.insert(QStringLiteral("content"), QVariant::fromValue(question.content.data()));
  const std::optional<QVariant> answer =
      co_await showAppDialog(context, QStringLiteral("AppConfirmationDialog"), properties);
  co_return answer && answer->toBool();
}

QCoro::Task<bool> runRiskWork(AppNotifier notifier, std::function<QCoro::Task<bool>()> work) {
  auto acted = std::make_shared<bool>(false);
  const bool completed = co_await notifier.run(
      [work, acted]() -> QCoro::Task<void> { *acted = co_await work(); }, kRiskWorkFailureText);
  co_return completed && *acted;
}

QCoro::Task<void> askRisk(QPointer<QQuickItem> context, RiskQuestion question, RiskFlow flow) {
  const AppNotifier notifier = AppNotifier::forItem(context);
  if (flow.precheck && !co_await flow.precheck()) co_return;
  if (!mounted(context)) co_return;
  if (!co_await confirmRisk(context, question)) co_return;
  if (flow.thenAsk) {
    if (!mounted(context)) co_return;
    if (!co_await confirmRisk(context, *flow.thenAsk)) co_return;
  }
  auto work = flow.work;
  const bool acted = co_await runRiskWork(notifier, [work, notifier]() -> QCoro::Task<bool> {
    if (!work) co_return true;
    co_return co_await work(notifier);
  });
  if (acted && mounted(context) && flow.thenOnScreen) flow.thenOnScreen();
}

QCoro::Task<void> askRiskWithReason(QPointer<QQuickItem> context, RiskQuestion question, ReasonPrompt reason,
                                    ReasonFlow flow) {
  const AppNotifier notifier = AppNotifier::forItem(context);
  if (flow.precheck && !co_await flow.precheck()) co_return;
  if (!mounted(context)) co_return;
  QVariantMap properties = questionProperties(question);
  properties.insert(QStringLiteral("hint"), reason.hint);
  properties.insert(QStringLiteral("notice"), reason.notice);
  const std::optional<QVariant> answer =
      co_await showAppDialog(context, QStringLiteral("RiskReasonDialog"), properties);
  if (!answer) co_return;
  const QString text = answer->toString().trimmed();
  if (text.isEmpty()) co_return;
  auto work = flow.work;
  const bool acted = co_await runRiskWork(notifier, [work, text, notifier]() -> QCoro::Task<bool> {
    if (!work) co_return true;
    co_return co_await work(text, notifier);
  });
  if (acted && mounted(context) && flow.thenOnScreen) flow.thenOnScreen(text);
}

}  // namespace quorvel
