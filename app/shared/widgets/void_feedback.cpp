/*
 * Builds the wording around voiding orders and runs the void itself. voidOrdersCheck joins the
 * orders' amount and dish names into the risk question, taking the optional symbol that
 * knownCurrencySymbol gives. runVoid passes the caller's work to the notifier as one step, whose
 * outcome voidOutcomeToast turns into a text and showVoidOutcome displays. The functions keep no
 * state between calls.
 */
#include "shared/widgets/void_feedback.h"

#include "core/data/business/business_settings.h"
#include "core/format/money_format.h"
#include "core/providers/known.h"
#include "core/format/money.h"
#include "core/sales_domain/order_model.h"

#include <QStringList>

#include <memory>

namespace quorvel {

ReasonPrompt voidReason(QString hint, QString notice) { return {std::move(hint), std::move(notice)}; }

RiskQuestion voidOrdersCheck(const std::vector<OrderModel>& orders, const std::optional<QString>& currencySymbol,
                             const VoidCheckOptions& options) {
  // Only exactly one order gets the singular wording; an empty list reads "Void 0 orders?".
  const auto n = qsizetype(orders.size());
  QString amount;
  if (currencySymbol) {
    std::vector<double> amounts;
    amounts.reserve(orders.size());
    // A caller's amountOf replaces the order's own total for every order in the sum.
    for (const OrderModel& order : orders) amounts.push_back(options.amountOf ? options.amountOf(order) : order.total());
    amount = formatMoney(sumMoney(amounts), *currencySymbol);
  }
  RiskQuestion question;
  question.title = options.title ? *options.title
                   : n == 1      ? QStringLiteral("Void 1 order?")
                                 : QStringLiteral("Void %1 orders?").arg(n);
  // An empty amount takes its separator with it, so the message then starts with the dish names.
  question.message = (amount.isEmpty() ? QString() : amount + QStringLiteral(" \u00B7 ")) + dishesOf(orders) +
                     QStringLiteral(". This can't be undone.");
  question.confirmLabel = options.confirmLabel ? *options.confirmLabel
                          : n == 1             ? QStringLiteral("Void Order")
                                               : QStringLiteral("Void %1 Orders").arg(n);
  question.icon = QStringLiteral("block");
  return question;
}

QString dishesOf(const std::vector<OrderModel>& orders) {
  QStringList names;
  for (const OrderModel& order : orders) {
    for (const auto& item : order.items) {
      const QString name = QString::fromStdString(item.name);
      // Names are compared exactly, case included, so "Cola" and "cola" are both listed.
      if (!names.contains(name)) names.append(name);
    }
  }
  if (names.isEmpty()) return QStringLiteral("No dishes");
  if (names.size() <= 3) return names.join(QStringLiteral(", "));
  // Five distinct names give the first three and "and 2 more"; the count is of distinct names, not
  // of items ordered.
  return names.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(names.size() - 3);
}

namespace {

// The outcome toast belongs to the same step, so a failure shows only the error.
QCoro::Task<void> voidThenTell(AppNotifier notifier, std::function<QCoro::Task<VoidPrintOutcome>()> work) {
  auto voiding = work();
  // If the work throws, the exception leaves here, before any outcome is shown, and goes to
  // whoever awaits the step.
  const VoidPrintOutcome outcome = co_await std::move(voiding);
  showVoidOutcome(notifier, outcome);
}

}  // namespace

QCoro::Task<bool> runVoid(AppNotifier notifier, std::function<QCoro::Task<VoidPrintOutcome>()> work,
                          QString failureText) {
  // The lambda owns the work and passes a copy on each call, so the coroutine holds its own
  // callable for as long as it runs and the lambda's stays intact.
  AppNotifier::Work step = [notifier, work = std::move(work)] { return voidThenTell(notifier, work); };
  auto running = notifier.run(std::move(step), std::move(failureText));
  co_return co_await std::move(running);
}

VoidOutcomeToast voidOutcomeToast(VoidPrintOutcome outcome) {
  switch (outcome) {
    case VoidPrintOutcome::nothingToRecall: return {NotifyKind::Success, QStringLiteral("Order voided.")};
    case VoidPrintOutcome::ticketCancelled:
      return {NotifyKind::Success, QStringLiteral("Order voided and its kitchen ticket cancelled.")};
    case VoidPrintOutcome::mayHavePrinted:
      return {NotifyKind::Info, QStringLiteral("Order voided. Its kitchen ticket already printed. Tell the kitchen.")};
  }
  // Reached only by a value outside the listed outcomes; it gets the plain text, with nothing said
  // of a kitchen ticket.
  return {NotifyKind::Success, QStringLiteral("Order voided.")};
}

void showVoidOutcome(const AppNotifier& notifier, VoidPrintOutcome outcome) {
  const VoidOutcomeToast toast = voidOutcomeToast(outcome);
  // Info is the kind given when the ticket may have printed; every other kind is shown as a
  // success.
  if (toast.kind == NotifyKind::Info) {
    notifier.info(toast.text);
  } else {
    notifier.success(toast.text);
  }
}

std::optional<QString> knownCurrencySymbol(const AsyncValue<BusinessSettings>& settings) {
  // The value is read only once known. Until then the empty result makes voidOrdersCheck leave the
  // amount out instead of showing it with a wrong symbol.
  if (factState(settings) != FactState::known) return std::nullopt;
  return QString::fromStdString(settings.value().currencySymbol);
}

}  // namespace quorvel
