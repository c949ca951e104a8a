#pragma once

// The header's battery: its look from the level and the platform's state.

#include "core/platform/battery_service.h"

#include <QColor>
#include <QString>

#include <optional>

namespace quorvel {

struct BatteryLook {
  bool visible = false;
  QColor colour;
  QString icon;
  QString text;  // "54%"
  bool operator==(const BatteryLook&) const = default;
};

BatteryLook batteryLook(std::optional<int> level, BatteryState state);

}  // namespace quorvel
