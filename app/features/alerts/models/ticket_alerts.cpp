/*
 * Builds the alerts for kitchen tickets that are still waiting or were never printed. For waiting
 * tickets the station's state decides: running gives nothing, waiting a warning, unreadable an
 * error that can carry a retry, and idle an alert worded by its reason. The idle and expired
 * alerts name the tables through printFailureDetail, which the held and failed print alerts share.
 */
#include "features/alerts/models/ticket_alerts.h"

#include "core/format/text_trim.h"

namespace quorvel {

namespace {

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

AppAlert ticketAlert(QString id, AppAlertSeverity severity, QString title) {
  AppAlert alert;
  alert.id = std::move(id);
  alert.severity = severity;
  alert.title = std::move(title);
  return alert;
}

}  // namespace

// Duplicates are dropped by searching the names collected so far, which keeps the order first met.
// Tickets for "T1", " T1 ", "", "T2" and "T3" leave four names and read "T1, Takeout, T2 and 1
// more".
QString printFailureDetail(const std::vector<OrderModel>& tickets) {
  QStringList names;
  for (const OrderModel& ticket : tickets) {
    QString name = QString::fromStdString(trimText(ticket.tableName));
    if (name.isEmpty()) name = QStringLiteral("Takeout");
    if (!names.contains(name)) names.append(name);
  }
  // The limit counts distinct names, not tickets: ten tickets from two tables still list just
  // those two names.
  if (names.size() <= 3) return names.join(QStringLiteral(", "));
  return names.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(" and ") + QString::number(names.size() - 3) +
         QStringLiteral(" more");
}

QString waitingCountLine(std::size_t count) {
  return count == 1 ? QStringLiteral("1 kitchen ticket waiting")
                    : QString::number(count) + QStringLiteral(" kitchen tickets waiting");
}

AppAlerts waitingTicketAlerts(const std::vector<OrderModel>& tickets, const KitchenStation& station, bool trainingOn,
                              const std::function<void(KitchenStationNeed)>& retryNeed) {
  // A station that can't print is no problem while no ticket waits for it, so an empty list ends
  // here whatever the state.
  if (tickets.empty() || std::holds_alternative<KitchenStationRunning>(station)) return {};
  const QString countLine = waitingCountLine(tickets.size());
  if (const auto* waiting = std::get_if<KitchenStationWaiting>(&station)) {
    // The need's name is part of the id, so waiting on another need shows as a new row instead of
    // changing this one.
    AppAlert alert = ticketAlert(QStringLiteral("tickets-waiting-loading-") + kitchenStationNeedName(waiting->need),
                                 AppAlertSeverity::warning, countLine);
    alert.detail = QStringLiteral("Still loading ") + kitchenStationNeedLabel(waiting->need);
    return {alert};
  }
  if (const auto* unreadable = std::get_if<KitchenStationUnreadable>(&station)) {
    const KitchenStationNeed need = unreadable->need;
    AppAlert alert = ticketAlert(QStringLiteral("tickets-waiting-") + kitchenStationNeedName(need), AppAlertSeverity::error,
                                 QStringLiteral("Couldn't load ") + kitchenStationNeedLabel(need) +
                                     QStringLiteral(", so kitchen tickets can't print"));
    // The callback outlives this call, so it copies retryNeed and need instead of referring to the
    // arguments. The check comes first because a lambda around an empty function would still count
    // as a retry, and running it would throw std::bad_function_call.
    if (retryNeed) alert.retry = [retryNeed, need] { retryNeed(need); };
    return {alert};
  }
  // The returns above must have dealt with the other states: std::get throws
  // std::bad_variant_access if the station is not idle here.
  const auto reason = std::get<KitchenStationIdle>(station).reason;
  AppAlert alert = ticketAlert(QStringLiteral("tickets-waiting"), AppAlertSeverity::error, countLine);
  QString reasonText;
  switch (reason) {
    case KitchenStationIdleReason::printingOff:
      reasonText = QStringLiteral("Printing is off on this device");
      break;
    case KitchenStationIdleReason::noPrinter:
      reasonText = QStringLiteral("No printer set up");
      break;
    case KitchenStationIdleReason::kitchenTicketsOff:
      reasonText = QStringLiteral("Kitchen tickets are off in Printer Setup");
      // Lowers the error set when the alert was made; the other two reasons keep it.
      alert.severity = AppAlertSeverity::warning;
      break;
  }
  // Training mode withholds the print queue button only. The other reasons lead to Settings, and
  // that button stays in training mode too.
  if (reason == KitchenStationIdleReason::kitchenTicketsOff) {
    if (!trainingOn) {
      alert.actionLabel = QStringLiteral("Open Print Queue");
      alert.actionRoute = QStringLiteral("/print-queue");
    }
  } else {
    alert.actionLabel = QStringLiteral("Open Settings");
    alert.actionRoute = QStringLiteral("/settings");
  }
  alert.detail = reasonText + kMiddleDot + printFailureDetail(tickets);
  return {alert};
}

AppAlerts expiredTicketAlerts(const std::vector<OrderModel>& tickets, bool trainingOn) {
  if (tickets.empty()) return {};
  const std::size_t n = tickets.size();
  AppAlert alert = ticketAlert(QStringLiteral("tickets-not-printed"), AppAlertSeverity::warning,
                               n == 1 ? QStringLiteral("1 kitchen ticket was never printed")
                                      : QString::number(n) + QStringLiteral(" kitchen tickets were never printed"));
  // Cancelling and reprinting happen in the print queue, so in training mode the detail says to
  // leave it first and no button is set.
  if (trainingOn) {
    alert.detail = printFailureDetail(tickets) + QStringLiteral(" \u00B7 Leave training mode to cancel and reprint");
  } else {
    alert.detail = printFailureDetail(tickets) + QStringLiteral(" \u00B7 Cancel Print, then Reprint");
    alert.actionLabel = QStringLiteral("Open Print Queue");
    alert.actionRoute = QStringLiteral("/print-queue");
  }
  return {alert};
}

}  // namespace quorvel
