#pragma once

// The states the shell reads from neighbours: the business day's own types, and those of
// neighbours still to come (records saving), which their owners replace.

#include "core/providers/caught_error.h"
#include "features/compliance/records/records_save_state.h"
#include "features/shifts/models/business_calendar.h"
#include "features/shifts/models/opening_hours.h"
#include "features/shifts/models/till_access.h"

#include <QString>

#include <optional>
#include <string>

namespace quorvel {

// The business day now as the shell reads it: the open day and whether its Cash Out is due.
struct ShellToday {
  std::optional<std::string> openDayId;
  CashOutDue cashOut = CashOutDue::notYet;
  bool operator==(const ShellToday&) const = default;
};

}  // namespace quorvel
