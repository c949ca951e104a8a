/*
 * Derives training mode from the event log, with no flag of its own: the newest on or off event
 * decides, and a switch is appended only when it would change that answer.
 */
#include "core/ledger/training_switch.h"

#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"

namespace quorvel {

bool readTrainingMode(LedgerDatabase& database) {
  const auto rows = database.select("SELECT kind FROM fiscal_events WHERE kind IN (?, ?) ORDER BY seq DESC LIMIT 1",
                                    {std::string(fiscal_event_kind::kTrainingOn), std::string(fiscal_event_kind::kTrainingOff)});
  return !rows.empty() && rows.front().text("kind") == fiscal_event_kind::kTrainingOn;
}

void recordTrainingSwitch(LedgerDatabase& database, const std::string& deviceId, bool on, const std::string& uid) {
  database.transaction([&] {
    // With no switch event yet the mode reads as off, so recording off then appends nothing.
    if (readTrainingMode(database) == on) return;
    database.appendEvent(uid, on ? fiscal_event_kind::kTrainingOn : fiscal_event_kind::kTrainingOff,
                         {{"deviceId", deviceId}, {"uid", uid}, {"on", on}}, deviceId);
  });
}

}  // namespace quorvel
