/*
 * Merges alert lists into one ordered by severity and derives the bell's colour, icon, count and
 * tooltip from it. The order ties these together: the bell takes its colour from the first alert,
 * so a list must already be sorted as mergeAlerts leaves it.
 */
#include "features/alerts/models/app_alert.h"

#include <algorithm>

namespace quorvel {

QColor alertSeverityColour(AppAlertSeverity severity) {
  switch (severity) {
    case AppAlertSeverity::error: return QColor::fromRgba(0xFFDC2626);
    case AppAlertSeverity::warning: return QColor::fromRgba(0xFFB45309);
    case AppAlertSeverity::info: return QColor::fromRgba(0xFF1D4ED8);
  }
  return QColor::fromRgba(0xFF6B7280);
}

AppAlerts mergeAlerts(const std::vector<AppAlerts>& sources) {
  AppAlerts merged;
  for (const AppAlerts& source : sources) merged.insert(merged.end(), source.begin(), source.end());
  // Lower enum values come first; the stable sort keeps alerts of equal severity in the order of
  // their sources.
  std::stable_sort(merged.begin(), merged.end(),
                   [](const AppAlert& a, const AppAlert& b) { return int(a.severity) < int(b.severity); });
  return merged;
}

std::optional<AppAlertSeverity> topSeverity(const AppAlerts& alerts) {
  if (alerts.empty()) return std::nullopt;
  return alerts.front().severity;
}

BellLook bellLook(const AppAlerts& alerts) {
  BellLook look;
  const int count = int(alerts.size());
  const auto top = topSeverity(alerts);
  look.colour = top ? alertSeverityColour(*top) : QColor::fromRgba(0xFF6B7280);
  look.icon = count > 0 ? QStringLiteral("bell_active") : QStringLiteral("bell");
  look.badge = count;
  // One alert reads "Notifications: 1 needs attention", two read "Notifications: 2 need
  // attention".
  look.tooltip = count == 0 ? QStringLiteral("Notifications")
                            : QStringLiteral("Notifications: ") + QString::number(count) +
                                  (count == 1 ? QStringLiteral(" needs attention") : QStringLiteral(" need attention"));
  return look;
}

}  // namespace quorvel
