/*
 * Turns lists of held or failed print jobs into alerts for the bell, at most one alert per list
 * however many tickets it holds. Each builder returns nothing for an empty list; otherwise it puts
 * the ticket count in the title, takes the table names for the detail from printFailureDetail, and
 * hands both to printAlert. Jobs of the real file become errors and training jobs warnings, and
 * each builder has its own id, so all four alerts can stand in the panel together.
 */
#include "features/alerts/models/print_failure_alerts.h"

#include "features/alerts/models/ticket_alerts.h"

namespace quorvel {

namespace {

// Label and route are set together or not at all, so a button never appears without a destination.
AppAlert printAlert(const char* id, AppAlertSeverity severity, QString title, QString detail, bool openQueue) {
  AppAlert alert;
  alert.id = QString::fromLatin1(id);
  alert.severity = severity;
  alert.title = std::move(title);
  alert.detail = std::move(detail);
  if (openQueue) {
    alert.actionLabel = QStringLiteral("Open Print Queue");
    alert.actionRoute = QStringLiteral("/print-queue");
  }
  return alert;
}

// A count of 3 with "kitchen" gives "3 kitchen tickets didn't print": the first arg fills %1, the
// second %2.
QString failedTitle(std::size_t count, const char* what) {
  return count == 1 ? QStringLiteral("1 %1 ticket didn't print").arg(QLatin1String(what))
                    : QStringLiteral("%1 %2 tickets didn't print").arg(count).arg(QLatin1String(what));
}

}  // namespace

QString heldTicketsTitle(std::size_t count) {
  return count == 1 ? QStringLiteral("Ticket printed but not recorded")
                    : QStringLiteral("%1 tickets printed but not recorded").arg(count);
}

AppAlerts heldPrintAlerts(const std::vector<OrderModel>& jobs, bool trainingOn) {
  if (jobs.empty()) return {};
  QString detail = printFailureDetail(jobs);
  // The hint follows the table names in the same line, and the same flag drops the queue button
  // below.
  if (trainingOn) detail += QStringLiteral(" \u00B7 Leave training mode to mark it printed");
  return {printAlert("print-held", AppAlertSeverity::error, heldTicketsTitle(jobs.size()), detail, !trainingOn)};
}

AppAlerts trainingHeldPrintAlerts(const std::vector<OrderModel>& jobs) {
  if (jobs.empty()) return {};
  return {printAlert("print-held-training", AppAlertSeverity::warning, heldTicketsTitle(jobs.size()),
                     printFailureDetail(jobs), true)};
}

AppAlerts failedPrintAlerts(const std::vector<OrderModel>& jobs, bool trainingOn) {
  if (jobs.empty()) return {};
  QString detail = printFailureDetail(jobs);
  if (trainingOn) detail += QStringLiteral(" \u00B7 Leave training mode to reprint");
  return {printAlert("print-failed", AppAlertSeverity::error, failedTitle(jobs.size(), "kitchen"), detail,
                     !trainingOn)};
}

AppAlerts trainingFailedPrintAlerts(const std::vector<OrderModel>& jobs) {
  if (jobs.empty()) return {};
  return {printAlert("print-failed-training", AppAlertSeverity::warning, failedTitle(jobs.size(), "training"),
                     printFailureDetail(jobs), true)};
}

}  // namespace quorvel
