#pragma once

// The states the shell reads from neighbours: the business day's own types, and those of
// neighbours still to come (records saving, the kitchen station), which their owners replace.

#include "core/providers/caught_error.h"
#include "features/shifts/models/business_calendar.h"
#include "features/shifts/models/opening_hours.h"
#include "features/shifts/models/till_access.h"

#include <QString>

#include <optional>
#include <string>
#include <variant>

namespace quorvel {

// The business day now as the shell reads it: the open day and whether its Cash Out is due.
struct ShellToday {
  std::optional<std::string> openDayId;
  CashOutDue cashOut = CashOutDue::notYet;
  bool operator==(const ShellToday&) const = default;
};

// The saving of closed days' sales to Documents.
struct RecordsSaveState {
  bool saving = false;
  std::optional<QString> errorText;
  std::optional<QString> outcomeDestination;  // the last outcome's destination text
  bool operator==(const RecordsSaveState&) const = default;
};

// This device's kitchen station: what automatic kitchen tickets wait for.
enum class KitchenStationNeed { printing, settings, businessName, receiptLayout };
enum class KitchenStationIdleReason { printingOff, noPrinter, kitchenTicketsOff };
struct KitchenStationRunning {
  bool operator==(const KitchenStationRunning&) const = default;
};
struct KitchenStationWaiting {
  KitchenStationNeed need;
  bool operator==(const KitchenStationWaiting&) const = default;
};
struct KitchenStationUnreadable {
  KitchenStationNeed need;
  bool operator==(const KitchenStationUnreadable&) const = default;
};
struct KitchenStationIdle {
  KitchenStationIdleReason reason;
  bool operator==(const KitchenStationIdle&) const = default;
};
using KitchenStation =
    std::variant<KitchenStationRunning, KitchenStationWaiting, KitchenStationUnreadable, KitchenStationIdle>;

// The need's name ("printing") and its label, shown after "Still loading " and "Couldn't load ".
inline QString kitchenStationNeedName(KitchenStationNeed need) {
  switch (need) {
    case KitchenStationNeed::printing: return QStringLiteral("printing");
    case KitchenStationNeed::settings: return QStringLiteral("settings");
    case KitchenStationNeed::businessName: return QStringLiteral("businessName");
    case KitchenStationNeed::receiptLayout: return QStringLiteral("receiptLayout");
  }
  return {};
}
inline QString kitchenStationNeedLabel(KitchenStationNeed need) {
  switch (need) {
    case KitchenStationNeed::printing: return QStringLiteral("printer settings");
    case KitchenStationNeed::settings: return QStringLiteral("business settings");
    case KitchenStationNeed::businessName: return QStringLiteral("the restaurant name");
    case KitchenStationNeed::receiptLayout: return QStringLiteral("the receipt layout");
  }
  return {};
}

}  // namespace quorvel
