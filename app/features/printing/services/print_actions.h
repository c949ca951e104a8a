#pragma once

// What a shown ticket offers for its kitchen print: the fitting actions, its state's label and
// colour, whether its print is stuck, and when the view must be rebuilt because a claim lapses.

#include "core/sales_domain/order_model.h"

#include <QColor>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace quorvel {

class PrintJobsInFlight;

enum class PrintAction { printTicket, reprint, retryPrint, cancelPrint, clearError, markPrinted };

struct PrintActionInfo {
  QString name;  // the value's own name, how QML names the action
  QString label;
  QString icon;
  bool prints = false;
  bool risky = false;  // asks before it runs
  QString successText;
};
PrintActionInfo printActionInfo(PrintAction action);
std::optional<PrintAction> printActionNamed(const QString& name);

inline constexpr const char* kPrintActionFailedText = "Couldn't update the print job. Try again.";
inline constexpr const char* kTicketChangedText = "This ticket has changed. Check it again.";

using StaleTimeout = std::optional<std::chrono::microseconds>;

// Only with a known stale time-out: printing, not being printed on this device right now (not in
// `inFlight`), and claimable (no print error, claim lapsed or never started).
bool isPrintingStuck(const OrderModel& order, Instant now, StaleTimeout staleTimeout,
                     const PrintJobsInFlight& inFlight);
std::vector<PrintAction> printActionsFor(const OrderModel& order, Instant now, StaleTimeout staleTimeout,
                                         const PrintJobsInFlight& inFlight);
QString printStateLabel(const OrderModel& order, bool stuck);
QColor printStateColor(const OrderModel& order, bool stuck);

struct TicketPrintView {
  bool stuck = false;
  QString label;
  QColor color;
  std::vector<PrintAction> actions;
  bool operator==(const TicketPrintView&) const = default;

  static TicketPrintView of(const OrderModel& order, Instant now, StaleTimeout staleTimeout,
                            const PrintJobsInFlight& inFlight);
};

// When a view that is not stuck must be built again: 1 ms after its claim lapses; none when
// there is no claim to lapse (or the time-out is unknown).
std::optional<std::chrono::milliseconds> printViewRebuildDelay(const OrderModel& order, Instant now,
                                                               StaleTimeout staleTimeout,
                                                               const PrintJobsInFlight& inFlight);
// The soonest of the orders' rebuild delays; none when no order has one.
std::optional<std::chrono::milliseconds> printViewsRebuildDelay(const std::vector<OrderModel>& orders, Instant now,
                                                                StaleTimeout staleTimeout,
                                                                const PrintJobsInFlight& inFlight);

}  // namespace quorvel
