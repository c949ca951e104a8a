/*
 * Turns a battery level and charging state into the header's icon, colour and percentage text,
 * with charging taking priority over the level.
 */
#include "features/shell/models/header_battery.h"

namespace quorvel {

BatteryLook batteryLook(std::optional<int> level, BatteryState state) {
  // An unknown level gives the default look, which is not visible.
  if (!level) return {};
  const bool charging = state == BatteryState::charging || state == BatteryState::full;
  // 20 itself counts as low: it shows red with "battery_low", while 19 is red with
  // "battery_1_bar".
  const bool low = *level <= 20 && !charging;
  BatteryLook look;
  look.visible = true;
  look.colour = charging ? QColor::fromRgba(0xFF15803D) : low ? QColor::fromRgba(0xFFDC2626) : QColor::fromRgba(0xFF6B7280);
  // The first match wins, so the limits must stay in falling order: 64 fails 65 and gets
  // "battery_4_bar". Charging hides the level in the icon, even at 5.
  if (charging) {
    look.icon = QStringLiteral("battery_charging");
  } else if (*level >= 95) {
    look.icon = QStringLiteral("battery");
  } else if (*level >= 80) {
    look.icon = QStringLiteral("battery_6_bar");
  } else if (*level >= 65) {
    look.icon = QStringLiteral("battery_5_bar");
  } else if (*level >= 50) {
    look.icon = QStringLiteral("battery_4_bar");
  } else if (*level >= 35) {
    look.icon = QStringLiteral("battery_3_bar");
  } else if (*level >= 20) {
    look.icon = QStringLiteral("battery_low");
  } else if (*level >= 10) {
    look.icon = QStringLiteral("battery_1_bar");
  } else {
    look.icon = QStringLiteral("battery_alert");
  }
  look.text = QString::number(*level) + QLatin1Char('%');
  return look;
}

}  // namespace quorvel
