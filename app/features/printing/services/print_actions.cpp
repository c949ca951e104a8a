/*
 * Works out what a ticket shows for its kitchen print from the order, the time, the stale time-out
 * and the jobs in flight. TicketPrintView::of decides once whether the print is stuck and passes
 * that to the label and the colour, while the actions repeat the check with the same inputs.
 * Label, colour and actions test for a held order before a stuck one, and for both before the
 * plain status, so they describe the same state. Nothing here watches the clock; the rebuild
 * delays tell the caller when time alone will change the view.
 */
#include "features/printing/services/print_actions.h"

#include "features/printing/services/print_jobs_in_flight.h"

namespace quorvel {

namespace {

const QColor kHeldRed(0x8E, 0x34, 0x34);
const QColor kAmber(0xB4, 0x53, 0x09);
const QColor kBlue(0x1D, 0x4E, 0xD8);
const QColor kGreen(0x15, 0x80, 0x3D);
const QColor kGrey(0x6B, 0x72, 0x80);

// Held needs both the printing status and a print error; an error beside another status does not
// count.
bool isHeld(const OrderModel& order) {
  return order.printStatus == OrderPrintStatus::printing && order.printError.has_value();
}

}  // namespace

// The two flags are prints and then risky, by position: cancelPrint's false, true means that it
// prints nothing and asks first.
PrintActionInfo printActionInfo(PrintAction action) {
  switch (action) {
    case PrintAction::printTicket:
      return {"printTicket", "Print", "print", true, false, "Sent to the print queue."};
    case PrintAction::reprint:
      return {"reprint", "Reprint", "print", true, false, "Sent to the print queue."};
    case PrintAction::retryPrint:
      return {"retryPrint", "Retry Print", "refresh", true, false, "Print job re-queued."};
    case PrintAction::cancelPrint:
      return {"cancelPrint", "Cancel Print", "close", false, true, "Print job cancelled."};
    case PrintAction::clearError:
      return {"clearError", "Clear Error", "delete", false, false, "Removed from the queue."};
    case PrintAction::markPrinted:
      return {"markPrinted", "Mark Printed", "check_circle", false, false, "Marked as printed."};
  }
  return {};
}

std::optional<PrintAction> printActionNamed(const QString& name) {
  // Actions are found only through this list, so a new one must be added here as well as to
  // printActionInfo. The name must match exactly, including case.
  for (PrintAction action : {PrintAction::printTicket, PrintAction::reprint, PrintAction::retryPrint,
                             PrintAction::cancelPrint, PrintAction::clearError, PrintAction::markPrinted}) {
    if (printActionInfo(action).name == name) return action;
  }
  return std::nullopt;
}

bool isPrintingStuck(const OrderModel& order, Instant now, StaleTimeout staleTimeout,
                     const PrintJobsInFlight& inFlight) {
  // The time-out is tested first because the last condition dereferences it. A job in flight on
  // this device is not stuck, even if its claim has lapsed.
  return staleTimeout && order.printStatus == OrderPrintStatus::printing && !inFlight.contains(order.id) &&
         order.isPrintClaimable(now, *staleTimeout);
}

std::vector<PrintAction> printActionsFor(const OrderModel& order, Instant now, StaleTimeout staleTimeout,
                                         const PrintJobsInFlight& inFlight) {
  using enum PrintAction;
  // A cancelled order offers nothing, whatever its print status, so even a pending print gets no
  // cancelPrint here.
  if (order.status == OrderStatus::cancelled) return {};
  // The label for this state says the ticket has printed, so no retry is offered; it would put a
  // second copy on paper.
  if (isHeld(order)) return {markPrinted};
  switch (order.printStatus) {
    case OrderPrintStatus::none: return {printTicket};
    case OrderPrintStatus::pending: return {cancelPrint, markPrinted};
    case OrderPrintStatus::printing:
      if (isPrintingStuck(order, now, staleTimeout, inFlight)) return {retryPrint, clearError, markPrinted};
      // Without a lapsed claim the job may still be printing somewhere, so retrying is held back
      // until it counts as stuck.
      return {markPrinted};
    case OrderPrintStatus::printed:
    case OrderPrintStatus::cancelled: return {reprint};
    case OrderPrintStatus::failed: return {retryPrint, clearError, markPrinted};
  }
  return {};
}

// `stuck` is taken as given, so it must come from isPrintingStuck for this same order and time.
QString printStateLabel(const OrderModel& order, bool stuck) {
  if (isHeld(order)) return QStringLiteral("Printed, but couldn't be recorded");
  if (stuck) return QStringLiteral("Printing stuck");
  switch (order.printStatus) {
    case OrderPrintStatus::none: return QStringLiteral("Not queued");
    case OrderPrintStatus::pending: return QStringLiteral("Pending");
    case OrderPrintStatus::printing: return QStringLiteral("Printing");
    case OrderPrintStatus::printed: return QStringLiteral("Printed");
    case OrderPrintStatus::failed: return QStringLiteral("Failed");
    case OrderPrintStatus::cancelled: return QStringLiteral("Cancelled");
  }
  return {};
}

QColor printStateColor(const OrderModel& order, bool stuck) {
  if (isHeld(order)) return kHeldRed;
  // Same amber as a normal printing state; the label and the actions tell the two apart.
  if (stuck) return kAmber;
  switch (order.printStatus) {
    case OrderPrintStatus::pending: return kBlue;
    case OrderPrintStatus::printing: return kAmber;
    case OrderPrintStatus::printed: return kGreen;
    case OrderPrintStatus::failed: return kHeldRed;
    case OrderPrintStatus::none:
    case OrderPrintStatus::cancelled: return kGrey;
  }
  return kGrey;
}

TicketPrintView TicketPrintView::of(const OrderModel& order, Instant now, StaleTimeout staleTimeout,
                                    const PrintJobsInFlight& inFlight) {
  const bool stuck = isPrintingStuck(order, now, staleTimeout, inFlight);
  return {stuck, printStateLabel(order, stuck), printStateColor(order, stuck),
          printActionsFor(order, now, staleTimeout, inFlight)};
}

std::optional<std::chrono::milliseconds> printViewRebuildDelay(const OrderModel& order, Instant now,
                                                               StaleTimeout staleTimeout,
                                                               const PrintJobsInFlight& inFlight) {
  // A view that is already stuck has passed the change this delay waits for.
  if (!staleTimeout || isPrintingStuck(order, now, staleTimeout, inFlight)) return std::nullopt;
  const std::optional<Instant> end = order.printClaimExpiresAt(*staleTimeout);
  // A claim can have lapsed without being stuck, for example while the job is in flight here.
  // Returning a delay then would ask for rebuild after rebuild with no change.
  if (!end || *end <= now) return std::nullopt;
  // Rounds up so the rebuild can't come before the lapse: 1500.2 ms left becomes 1501, then 1502
  // with the extra millisecond.
  return std::chrono::ceil<std::chrono::milliseconds>(end->since(now)) + std::chrono::milliseconds(1);
}

std::optional<std::chrono::milliseconds> printViewsRebuildDelay(const std::vector<OrderModel>& orders, Instant now,
                                                                StaleTimeout staleTimeout,
                                                                const PrintJobsInFlight& inFlight) {
  std::optional<std::chrono::milliseconds> soonest;
  for (const OrderModel& order : orders) {
    const auto delay = printViewRebuildDelay(order, now, staleTimeout, inFlight);
    // Orders without a delay are skipped, so none is returned only if no order has one.
    if (delay && (!soonest || *delay < *soonest)) soonest = delay;
  }
  return soonest;
}

}  // namespace quorvel
