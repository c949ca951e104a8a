/*
 * Runs a risky act as a chain of awaited steps: a precheck, one or two questions or a single one
 * with a written reason, the work, then the screen's follow-up. askRisk and askRiskWithReason
 * differ in how they ask; both hand the work to runRiskWork, which passes it through the notifier.
 * The calling item may vanish during a wait, so it is held by a QPointer and tested again before
 * the next dialog or follow-up.
 */
#include "shared/widgets/confirmation_dialog.h"

#include "shared/widgets/app_dialog.h"

#include "core/format/text_limits.h"

#include <QQmlComponent>

namespace quorvel {
namespace {

// An item can be alive yet no longer in a window, so both are tested.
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

QString reasonError(const QString& text) {
  // Blankness is judged on the trimmed text, so spaces alone count as no reason. An empty result
  // means the text is accepted.
  if (text.trimmed().isEmpty()) return kReasonRequiredText;
  return textTooLong(text, textLimits::reason).value_or(QString());
}

QCoro::Task<bool> confirmRisk(QPointer<QQuickItem> context, RiskQuestion question) {
  QVariantMap properties = questionProperties(question);
  if (question.content) properties.insert(QStringLiteral("content"), QVariant::fromValue(question.content.data()));
  auto asking = showAppDialog(context, {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppConfirmationDialog")}, properties);
  const std::optional<QVariant> answer = co_await std::move(asking);
  // A dialog that ends without an answer counts as a refusal, just like a false one.
  co_return answer && answer->toBool();
}

QCoro::Task<bool> runRiskWork(AppNotifier notifier, std::function<QCoro::Task<bool>()> work) {
  // Shared by the step and this coroutine, because the step returns nothing and run() tells only
  // whether it completed. It stays false if the work throws.
  auto acted = std::make_shared<bool>(false);
  AppNotifier::Work step = [work, acted]() -> QCoro::Task<void> {
    auto working = work();
    *acted = co_await std::move(working);
  };
  QCoro::Task<bool> running = notifier.run(std::move(step), kRiskWorkFailureText);
  const bool completed = co_await std::move(running);
  co_return completed && *acted;
}

QCoro::Task<void> askRisk(QPointer<QQuickItem> context, RiskQuestion question, RiskFlow flow) {
  // Taken before the first wait, so later steps need not go back to the item for it.
  const AppNotifier notifier = AppNotifier::forItem(context);
  if (flow.precheck && !co_await flow.precheck()) co_return;
  if (!mounted(context)) co_return;
  auto first = confirmRisk(context, question);
  if (!co_await std::move(first)) co_return;
  if (flow.thenAsk) {
    if (!mounted(context)) co_return;
    auto second = confirmRisk(context, *flow.thenAsk);
    if (!co_await std::move(second)) co_return;
  }
  auto work = flow.work;
  std::function<QCoro::Task<bool>()> act = [work, notifier]() -> QCoro::Task<bool> {
    // Without any work the confirmation itself counts as acted, so thenOnScreen still runs.
    if (!work) co_return true;
    auto working = work(notifier);
    co_return co_await std::move(working);
  };
  QCoro::Task<bool> running = runRiskWork(notifier, std::move(act));
  const bool acted = co_await std::move(running);
  // The work has ended by now whether or not the screen is still there; only the follow-up depends
  // on the screen.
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
  auto asking = showAppDialog(context, {QStringLiteral("Quorvel.Kit"), QStringLiteral("RiskReasonDialog")}, properties);
  const std::optional<QVariant> answer = co_await std::move(asking);
  if (!answer) co_return;
  const QString text = answer->toString().trimmed();
  // Checked again after trimming, so the work and the follow-up receive exactly the text that
  // passed.
  if (!reasonError(text).isEmpty()) co_return;
  auto work = flow.work;
  std::function<QCoro::Task<bool>()> act = [work, text, notifier]() -> QCoro::Task<bool> {
    if (!work) co_return true;
    auto working = work(text, notifier);
    co_return co_await std::move(working);
  };
  QCoro::Task<bool> running = runRiskWork(notifier, std::move(act));
  const bool acted = co_await std::move(running);
  if (acted && mounted(context) && flow.thenOnScreen) flow.thenOnScreen(text);
}

}  // namespace quorvel
