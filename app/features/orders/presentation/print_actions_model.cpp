/*
 * Turns one order into a print view with buttons, and a button press into a call on the order
 * flow. Setting the order, a change of the stale time-out and the lapse timer all lead to
 * rebuild(), which works out the view and plans the next timer. A press either emits a question,
 * whose answer is expected back through confirm(), or goes to confirm() directly. confirm() checks
 * the ticket again and starts a coroutine that holds busy_ until the work ends; done() follows
 * only on success.
 */
#include "features/orders/presentation/print_actions_model.h"

#include "core/platform/clock.h"
#include "features/orders/providers/order_providers.h"
#include "features/printing/services/print_jobs_in_flight.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

#include <algorithm>

namespace quorvel {

std::unique_ptr<RowList<PrintActionButton>> printActionButtonList(QObject* parent) {
  using Button = PrintActionButton;
  return std::make_unique<RowList<Button>>(
      std::vector<RowRole<Button>>{{"name", [](const Button& b) { return QVariant(b.name); }},
                                   {"label", [](const Button& b) { return QVariant(b.label); }},
                                   {"iconName", [](const Button& b) { return QVariant(b.icon); }},
                                   {"risky", [](const Button& b) { return QVariant(b.risky); }}},
      [](const Button& b) { return b.name; }, parent);
}

PrintActionsModel::PrintActionsModel(QObject* parent)
    : ScreenModel(parent), actions_(printActionButtonList(this)), cancelAll_(printActionButtonList(this)) {
  cancelAll_->replace({{QStringLiteral("cancelAll"), cancelAllLabel(), QStringLiteral("close"), true}});
}

// Defined here because the header only forward-declares ClockTimer, and the unique_ptr holding it
// needs the complete type to destroy it.
PrintActionsModel::~PrintActionsModel() = default;

void PrintActionsModel::setOrder(const QVariant& order) {
  // A value that is not an order, such as an undefined one from QML, clears the ticket. The other
  // branch returns early because setTicket() emits and rebuilds itself.
  if (!order.canConvert<OrderModel>()) {
    if (!order_) return;
    order_.reset();
  } else {
    setTicket(order.value<OrderModel>());
    return;
  }
  Q_EMIT orderChanged();
  rebuild();
}

void PrintActionsModel::setTicket(const OrderModel& order) {
  if (order_ && *order_ == order) return;
  order_ = order;
  Q_EMIT orderChanged();
  rebuild();
}

void PrintActionsModel::setOlderDayLabel(const QString& label) {
  if (label == olderDayLabel_) return;
  olderDayLabel_ = label;
  // Shares the order's signal but needs no rebuild: the label only decides whether press() asks
  // first, not what the view shows.
  Q_EMIT orderChanged();
}

void PrintActionsModel::rebuild() {
  const Instant now = Clock::current().now();
  const PrintJobsInFlight& inFlight = process_->part<PrintJobsInFlight>();
  TicketPrintView next = order_ ? TicketPrintView::of(*order_, now, staleTimeout_.value(), inFlight) : TicketPrintView{};
  // Dropped before the order is looked at, so a timer planned for an earlier ticket cannot outlive
  // it, even when the order was cleared or no new delay is given.
  lapseTimer_.reset();
  if (order_) {
    if (auto delay = printViewRebuildDelay(*order_, now, staleTimeout_.value(), inFlight)) {
      QPointer<PrintActionsModel> self(this);
      lapseTimer_ = Clock::current().startTimer(*delay, [self] {
        // From the event loop: the rebuild plans its next timer in place of this one.
        if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
      });
    }
  }
  // Comes after the timer is planned: an unchanged view must still be rebuilt at its next lapse.
  // Returning here also spares QML a reset of equal buttons.
  if (next == view_) return;
  view_ = std::move(next);
  std::vector<PrintActionButton> buttons;
  for (PrintAction action : view_.actions) {
    const PrintActionInfo info = printActionInfo(action);
    buttons.push_back({info.name, info.label, info.icon, info.risky});
  }
  actions_->replace(std::move(buttons));
  Q_EMIT printViewChanged();
}

bool PrintActionsModel::stillFits(PrintAction action) const {
  if (!order_) return false;
  // Worked out afresh instead of searching view_.actions, because time and the jobs in flight can
  // move on without a rebuild here.
  const auto fitting =
      printActionsFor(*order_, Clock::current().now(), staleTimeout_.value(), process_->part<PrintJobsInFlight>());
  return std::find(fitting.begin(), fitting.end(), action) != fitting.end();
}

void PrintActionsModel::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  Q_EMIT busyChanged();
}

void PrintActionsModel::press(const QString& actionName) {
  const std::optional<PrintAction> action = printActionNamed(actionName);
  if (!action || busy_) return;  // a second press while one runs does nothing
  const PrintActionInfo info = printActionInfo(*action);
  // Risky actions are handled first and return, so a press asks at most one question. A ticket
  // that has moved on gets the notice instead of a question.
  if (info.risky) {
    if (!stillFits(*action)) {
      showAppInfo(view(), QString::fromLatin1(kTicketChangedText));
      return;
    }
    Q_EMIT questionAsked(actionName, QStringLiteral("Cancel the ticket?"),
                         QStringLiteral("It won't print. The order itself is not changed."),
                         QStringLiteral("Cancel Print"), QStringLiteral("print"), true);
    return;
  }
  // With the label "2025-03-01" the message begins "This order is from 2025-03-01." Actions that
  // don't print skip this question even for an older order.
  if (info.prints && !olderDayLabel_.isEmpty()) {
    Q_EMIT questionAsked(actionName, QStringLiteral("Print an older slip?"),
                         QStringLiteral("This order is from ") + olderDayLabel_ +
                             QStringLiteral(". Printing it again does not create a new order."),
                         QStringLiteral("Print"), QStringLiteral("print"), false);
    return;
  }
  confirm(actionName);
}

void PrintActionsModel::pressCancelAll() {
  Q_EMIT questionAsked(QStringLiteral("cancelAll"), QStringLiteral("Cancel all pending tickets?"),
                       QStringLiteral("Every ticket still waiting to print is cancelled. Printed tickets are not "
                                      "affected."),
                       QStringLiteral("Cancel All"), QStringLiteral("close"), true);
}

void PrintActionsModel::confirm(const QString& actionName) {
  // Finished tasks are dropped on each call, so the list does not grow with every action; those
  // still running stay.
  std::erase_if(running_, [](const QCoro::Task<void>& task) { return task.isReady(); });
  // Matched before the name lookup, since this is not one ticket's action: it needs no order and
  // leaves busy_ alone.
  if (actionName == QLatin1String("cancelAll")) {
    running_.push_back(runCancelAll(QPointer<PrintActionsModel>(this)));
    return;
  }
  const std::optional<PrintAction> action = printActionNamed(actionName);
  if (!action || busy_) return;
  // Read again now, with the clock and the station of this moment: the ticket may have moved on.
  if (!stillFits(*action)) {
    showAppInfo(view(), QString::fromLatin1(kTicketChangedText));
    return;
  }
  // Set before run() is called, because the coroutine starts at once and may finish before
  // returning; set afterwards, busy_ could then stay true. stillFits() has already shown that
  // order_ holds a value.
  setBusy(true);
  running_.push_back(run(QPointer<PrintActionsModel>(this), *order_, *action));
}

// Static, with the order taken by value: the model may be destroyed or given another ticket while
// the work is awaited, so self is tested again after the wait.
QCoro::Task<void> PrintActionsModel::run(QPointer<PrintActionsModel> self, OrderModel order, PrintAction action) {
  ProviderContainer* found = self ? self->container() : nullptr;
  bool succeeded = false;
  if (found) {
    std::shared_ptr<OrderFlowNotifier> flow = found->read(orderControllerProvider.notifier());
    AppNotifier::Work work = [flow, order, action]() -> QCoro::Task<void> {
      switch (action) {
        case PrintAction::printTicket:
        case PrintAction::reprint:
        case PrintAction::retryPrint: return flow->requestPrint(order);
        case PrintAction::cancelPrint: return flow->cancelPrintJob(order);
        case PrintAction::clearError: return flow->clearPrintState(order);
        case PrintAction::markPrinted: return flow->markPrintCompleted(order);
      }
      // Reached only if the action is none of the cases above; it gives the lambda a result on
      // every path.
      return flow->markPrintCompleted(order);
    };
    const AppNotifier notifier = AppNotifier::forItem(viewOf(self));
    succeeded = co_await notifier.run(std::move(work), QString::fromLatin1(kPrintActionFailedText),
                                      printActionInfo(action).successText);
  }
  if (!self) co_return;  // the buttons have gone
  // Cleared on failure and without a container too, and before done(), so a handler of that signal
  // can already start the next action.
  self->setBusy(false);
  if (succeeded) Q_EMIT self->done();
}

QCoro::Task<void> PrintActionsModel::runCancelAll(QPointer<PrintActionsModel> self) {
  ProviderContainer* found = self ? self->container() : nullptr;
  if (!found) co_return;
  std::shared_ptr<OrderFlowNotifier> flow = found->read(orderControllerProvider.notifier());
  const AppNotifier notifier = AppNotifier::forItem(viewOf(self));
  const bool succeeded = co_await notifier.run([flow]() { return flow->cancelAllPendingPrintJobs(); },
                                               QStringLiteral("Couldn't cancel the print jobs. Try again."),
                                               QStringLiteral("All pending jobs cancelled."));
  if (self && succeeded) Q_EMIT self->done();
}

}  // namespace quorvel
