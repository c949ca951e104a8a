#pragma once

// The states the shell reads from neighbours that are built in their own features (the business
// day and cash, the kitchen station). Each owner replaces its type here when it lands.

#include "core/providers/caught_error.h"

#include <QString>

#include <optional>
#include <string>
#include <variant>

namespace quorvel {

// Whether this till may take sales.
struct TillOpen {
  bool operator==(const TillOpen&) const = default;
};
struct TillWaiting {
  bool operator==(const TillWaiting&) const = default;
};
struct TillCheckFailed {
  CaughtError error;
  bool operator==(const TillCheckFailed& other) const { return error.error == other.error.error; }
};
struct TillOnAnotherRestaurantsDevice {
  bool operator==(const TillOnAnotherRestaurantsDevice&) const = default;
};
using TillAccess = std::variant<TillOpen, TillWaiting, TillCheckFailed, TillOnAnotherRestaurantsDevice>;

// Whether the restaurant's opening hours are set.
struct OpeningHoursKnown {
  bool operator==(const OpeningHoursKnown&) const = default;
};
struct OpeningHoursMissing {
  bool operator==(const OpeningHoursMissing&) const = default;
};
struct OpeningHoursUnknown {
  std::optional<CaughtError> error;
  bool operator==(const OpeningHoursUnknown& other) const {
    return error.has_value() == other.error.has_value() && (!error || error->error == other.error->error);
  }
};
using OpeningHours = std::variant<OpeningHoursKnown, OpeningHoursMissing, OpeningHoursUnknown>;

enum class CashOutDue { notYet, ask, force };

// The business day now: the open day's id, and whether its Cash Out is due.
struct BusinessToday {
  std::optional<std::string> openDayId;
  CashOutDue cashOut = CashOutDue::notYet;
  bool operator==(const BusinessToday&) const = default;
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
