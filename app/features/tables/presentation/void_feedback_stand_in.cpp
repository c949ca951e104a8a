/*
 * Words what staff see around voiding orders and taking cash. voidOrdersCheck builds the question
 * to confirm, runVoid does the work through the notifier and reports how it ended for the kitchen
 * ticket, and showChangeToGive tells the difference between cash and total.
 */
#include "features/tables/presentation/void_feedback_stand_in.h"

#include "core/format/money_format.h"
#include "features/orders/models/money.h"

#include <memory>

namespace quorvel::stand_in {

RiskQuestion voidOrdersCheck(const std::vector<OrderModel>& orders, const std::optional<QString>& currencySymbol) {
  const int count = int(orders.size());
  QStringList dishes;
  std::vector<double> totals;
  for (const OrderModel& order : orders) {
    totals.push_back(order.total());
    for (const auto& item : order.items)
      dishes << QString::number(item.quantity) + QStringLiteral("x ") + QString::fromStdString(item.name);
  }
  // The sum of the totals leads the message only when a currency symbol is given; otherwise it
  // starts with the dishes, as in "2x Soup, 1x Tea".
  QString message;
  if (currencySymbol) message = formatMoney(sumMoney(totals), *currencySymbol) + QStringLiteral(" \u00B7 ");
  message += dishes.join(QStringLiteral(", ")) + QStringLiteral(". This can't be undone.");
  RiskQuestion question;
  question.title = count == 1 ? QStringLiteral("Void 1 order?") : QStringLiteral("Void %1 orders?").arg(count);
  question.message = message;
  question.confirmLabel = count == 1 ? QStringLiteral("Void Order") : QStringLiteral("Void %1 Orders").arg(count);
  question.icon = QStringLiteral("delete");
  return question;
}

namespace {

// Both parameters are taken by value, so the coroutine's frame keeps them alive while the work is
// suspended. If the work throws, the switch is never reached and no success is told; the exception
// leaves through the task.
QCoro::Task<void> voidAndTell(std::function<QCoro::Task<VoidPrintOutcome>()> work, AppNotifier notifier) {
  auto voiding = work();
  const VoidPrintOutcome outcome = co_await voiding;
  switch (outcome) {
    case VoidPrintOutcome::nothingToRecall: notifier.success(QStringLiteral("Order voided.")); break;
    case VoidPrintOutcome::ticketCancelled:
      notifier.success(QStringLiteral("Order voided and its kitchen ticket cancelled."));
      break;
    case VoidPrintOutcome::mayHavePrinted:
      notifier.info(QStringLiteral("Order voided. Its kitchen ticket already printed. Tell the kitchen."));
      break;
  }
}

}  // namespace

QCoro::Task<bool> runVoid(AppNotifier notifier, std::function<QCoro::Task<VoidPrintOutcome>()> work,
                          QString failureText) {
  // This lambda is not a coroutine itself. It passes copies on to voidAndTell, so the task it
  // returns doesn't depend on the lambda's captures staying alive.
  AppNotifier::Work step = [work, notifier] { return voidAndTell(work, notifier); };
  auto ran = notifier.run(std::move(step), failureText);
  co_return co_await ran;
}

void showChangeToGive(const std::function<void(NotifyKind::Value, QString)>& tell, const QString& currencySymbol, const QString& label,
                      std::optional<std::int64_t> cashReceivedPence, std::int64_t totalPence) {
  if (!cashReceivedPence) return;
  // Whole pence keep the difference exact; division is for display only. 1000 received for 850
  // gives 150, shown as 1.50 to give back, and 800 gives -50, shown as short by 0.50. Exact cash,
  // like no cash amount, tells nothing.
  const std::int64_t change = *cashReceivedPence - totalPence;
  if (change < 0)
    tell(NotifyKind::Error, QStringLiteral("Short by ") + formatMoney(double(-change) / 100.0, currencySymbol));
  else if (change > 0)
    tell(NotifyKind::Info, QStringLiteral("Paid \u00B7 ") + label + QStringLiteral(". Change to give ") +
                  formatMoney(double(change) / 100.0, currencySymbol));
}

}  // namespace quorvel::stand_in
