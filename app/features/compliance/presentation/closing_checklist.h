#pragma once

// The closing checklist's rows and caption, worked out from what the panel watches.

#include "core/data/sales/cash_out_blockers.h"
#include "core/data/sales/records_export_status.h"
#include "core/data/sales/unreadable_record.h"
#include "core/platform/instant.h"
#include "core/providers/async_value.h"
#include "features/compliance/closing_tasks/closing_jobs_rule.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class WallClockZone;

enum class ChecklistAction { none, retryBlockers, goTables, goTakeout, viewRecords, retryJobs, retryTicks };

struct ChecklistRow {
  QString key;  // what the row checks ("tables", "job:<id>", ...), one row each
  std::optional<bool> done;
  bool checking = false;
  QString label;
  QString actionLabel;
  ChecklistAction action = ChecklistAction::none;
  std::optional<std::string> toggleJobId;  // a job's row: tapping ticks or unticks it
  bool operator==(const ChecklistRow&) const = default;

  QString icon() const;
  QString colour() const;  // "green", "grey" or "amber"
};

struct ChecklistFacts {
  std::string openDayId;
  RecordsExportStatus exportStatus;
  AsyncValue<CashOutBlockers> blockers = AsyncValue<CashOutBlockers>::loading();
  AsyncValue<std::vector<UnreadableRecord>> unreadable = AsyncValue<std::vector<UnreadableRecord>>::loading();
  AsyncValue<ClosingTasksSnapshot> tasks = AsyncValue<ClosingTasksSnapshot>::loading();
  AsyncValue<ClosingTicks> ticks = AsyncValue<ClosingTicks>::loading();
  bool canEdit = false;
};

std::vector<ChecklistRow> checklistRows(const ChecklistFacts& facts);
// "Add a Closing Job", "Edit Jobs", or nothing without the permission.
QString checklistEditLabel(const ChecklistFacts& facts);
// The blockers' refusal or the rule's.
bool checklistBlocked(const ChecklistFacts& facts);

struct ChecklistCaption {
  QString text;
  bool amber = false;
  bool operator==(const ChecklistCaption&) const = default;
};
// `own` wins when given; times of the last export read on the wall clock of `zone`.
ChecklistCaption checklistCaption(const ChecklistFacts& facts, const std::optional<QString>& own, Instant now,
                                  const WallClockZone& zone);

}  // namespace quorvel
