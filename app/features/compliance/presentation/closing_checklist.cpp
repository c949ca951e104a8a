/*
 * Turns one set of facts into the checklist's rows, its edit label, the blocked flag and the
 * caption. The functions keep no state, and the rows, the flag and the caption each ask
 * closingJobsCheck about the same facts, so they rest on the same verdict. Loading, failed and
 * known facts are told apart before a value is read.
 */
#include "features/compliance/presentation/closing_checklist.h"

#include "core/format/business_day_format.h"
#include "core/format/clock_format.h"
#include "core/providers/known.h"
#include "features/shifts/models/wall_clock_zone.h"

#include <algorithm>

namespace quorvel {

namespace {

// done is false and checking is off, which icon() and colour() turn into an amber warning.
ChecklistRow problemRow(const char* key, QString label, QString actionLabel = {},
                        ChecklistAction action = ChecklistAction::none) {
  return ChecklistRow{QString::fromLatin1(key), false, false, std::move(label), std::move(actionLabel), action,
                      std::nullopt};
}
ChecklistRow doneRow(const char* key, QString label) {
  return ChecklistRow{QString::fromLatin1(key), true, false, std::move(label), {}, ChecklistAction::none, {}};
}
// done is false here too, but checking is tested first and gives a grey hourglass. Such a row may
// still carry an action, which the closing jobs use for "Try Again".
ChecklistRow checkingRow(const char* key, QString label, QString actionLabel = {},
                         ChecklistAction action = ChecklistAction::none) {
  return ChecklistRow{QString::fromLatin1(key), false, true, std::move(label), std::move(actionLabel), action,
                      std::nullopt};
}

// Ids are compared as text, so this relies on their text order being the order of the days. The
// open day itself is left out, since its sales are saved by the cash out to come.
std::vector<std::string> earlierUnsaved(const ChecklistFacts& facts) {
  std::vector<std::string> days;
  for (const std::string& day : facts.exportStatus.changedDays)
    if (day < facts.openDayId) days.push_back(day);
  std::sort(days.begin(), days.end());
  return days;
}

}  // namespace

QString ChecklistRow::icon() const {
  // Job rows go first because they also set done: an unticked job must show an empty box, not a
  // warning. Further down, an empty done equals neither true nor false and falls through to the
  // last icon.
  if (toggleJobId) return done == true ? QStringLiteral("check_box") : QStringLiteral("check_box_blank");
  if (checking) return QStringLiteral("hourglass");
  if (done == true) return QStringLiteral("check_circle");
  if (done == false) return QStringLiteral("warning");
  return QStringLiteral("cash");
}

QString ChecklistRow::colour() const {
  // Same order of tests as icon(), so that picture and colour belong together. An unticked job is
  // grey, not amber.
  if (toggleJobId) return done == true ? QStringLiteral("green") : QStringLiteral("grey");
  if (checking) return QStringLiteral("grey");
  if (done == true) return QStringLiteral("green");
  if (done == false) return QStringLiteral("amber");
  return QStringLiteral("grey");
}

std::vector<ChecklistRow> checklistRows(const ChecklistFacts& facts) {
  std::vector<ChecklistRow> rows;
  // One fact feeds both the tables and the takeout row, so a failure shows in both and a retry
  // from either asks for both again.
  const FactState blockers = factState(facts.blockers);

  // Tables.
  if (blockers == FactState::failed) {
    rows.push_back(problemRow("tables", "Couldn't check the tables", "Try Again", ChecklistAction::retryBlockers));
  } else if (blockers == FactState::loading) {
    rows.push_back(checkingRow("tables", "Checking the tables..."));
  } else if (const std::int64_t open = facts.blockers.value().tables; open == 0) {
    // The count is read only after failed and loading are ruled out. With 0 the row is done, 1 has
    // its own wording, and 3 gives "3 tables are still open".
    rows.push_back(doneRow("tables", "All tables closed"));
  } else {
    rows.push_back(problemRow("tables",
                              open == 1 ? QStringLiteral("1 table is still open")
                                        : QString::number(open) + QStringLiteral(" tables are still open"),
                              "Go to Tables", ChecklistAction::goTables));
  }

  // Earlier days.
  const std::vector<std::string> earlier = earlierUnsaved(facts);
  // A single day is named, several are only counted: two unsaved days read "2 earlier days not
  // saved". These rows have no action.
  if (earlier.empty()) {
    rows.push_back(doneRow("earlier", "All earlier days saved"));
  } else if (earlier.size() == 1) {
    rows.push_back(
        problemRow("earlier", formatBusinessDay(QString::fromStdString(earlier[0])) + QStringLiteral(" not saved")));
  } else {
    rows.push_back(problemRow("earlier", QString::number(earlier.size()) + QStringLiteral(" earlier days not saved")));
  }

  // Takeout.
  if (blockers == FactState::failed) {
    rows.push_back(problemRow("takeout", "Couldn't check takeout", "Try Again", ChecklistAction::retryBlockers));
  } else if (blockers == FactState::loading) {
    rows.push_back(checkingRow("takeout", "Checking takeout..."));
  } else if (const std::int64_t waiting = facts.blockers.value().takeout; waiting == 0) {
    rows.push_back(doneRow("takeout", "All takeout collected"));
  } else {
    rows.push_back(problemRow("takeout",
                              waiting == 1 ? QStringLiteral("1 takeout not collected")
                                           : QString::number(waiting) + QStringLiteral(" takeout orders not collected"),
                              "Go to Takeout", ChecklistAction::goTakeout));
  }

  // Records that can't be read.
  if (factState(facts.unreadable) == FactState::failed) {
    // This row appears only when there is something to report. While the check is loading, or when
    // it found nothing, there is no row.
    rows.push_back(problemRow("records", "Couldn't check the records"));
  } else if (factState(facts.unreadable) == FactState::known && !facts.unreadable.value().empty()) {
    const std::size_t n = facts.unreadable.value().size();
    rows.push_back(problemRow("records",
                              n == 1 ? QStringLiteral("1 record could not be read")
                                     : QString::number(n) + QStringLiteral(" records could not be read"),
                              "View", ChecklistAction::viewRecords));
  }

  // Closing jobs.
  const ClosingJobsCheck verdict = closingJobsCheck(facts.tasks, facts.ticks);
  // An unchecked verdict puts one row in place of the whole job list. It must be tested before the
  // list, which would otherwise be shown as if it had been checked.
  if (std::holds_alternative<ClosingJobsUnchecked>(verdict)) {
    rows.push_back(checkingRow("jobs", kClosingJobsUncheckedNote, "Try Again", ChecklistAction::retryJobs));
  } else if (const auto* refused = std::get_if<ClosingJobsRefused>(&verdict); refused && refused->unticked.empty()) {
    // A refusal that names no job is not about missing ticks but about ticks that could not be
    // loaded, so the retry goes to the ticks and not to the jobs.
    rows.push_back(
        checkingRow("jobs", "Couldn't load the closing checklist.", "Try Again", ChecklistAction::retryTicks));
  } else if (factState(facts.tasks) == FactState::known) {
    // Without known ticks the jobs are listed with an hourglass and no toggleJobId, so a tap can't
    // change a set that isn't there yet.
    const bool ticksKnown = factState(facts.ticks) == FactState::known;
    for (const ClosingTask& task : facts.tasks.value().tasks) {
      ChecklistRow row;
      // The prefix keeps keys apart: a job whose id is "tables" becomes "job:tables" and can't
      // clash with the fixed row.
      row.key = QStringLiteral("job:") + QString::fromStdString(task.id);
      row.label = QString::fromStdString(task.label);
      row.checking = !ticksKnown;
      if (ticksKnown) {
        row.done = facts.ticks.value().contains(task.id);
        row.toggleJobId = task.id;
      }
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

QString checklistEditLabel(const ChecklistFacts& facts) {
  if (!facts.canEdit) return {};
  // A list that isn't known counts as empty here, so the label offers to add a job.
  const bool none = factState(facts.tasks) != FactState::known || facts.tasks.value().tasks.empty();
  return none ? QStringLiteral("Add a Closing Job") : QStringLiteral("Edit Jobs");
}

bool checklistBlocked(const ChecklistFacts& facts) {
  // Only a known answer can refuse here; blockers that are loading or failed don't set the flag by
  // themselves.
  const bool blockersRefuse = factState(facts.blockers) == FactState::known && facts.blockers.value().refusal();
  return blockersRefuse || closingJobsRefusal(closingJobsCheck(facts.tasks, facts.ticks)).has_value();
}

// The first text that applies wins: the caller's own, the blockers' refusal, ticks that didn't
// load, jobs left, unsaved sales, and last the time of the latest save.
ChecklistCaption checklistCaption(const ChecklistFacts& facts, const std::optional<QString>& own, Instant now,
                                  const WallClockZone& zone) {
  ChecklistCaption caption;
  // Set before any return, so the caller's own text keeps the amber of a blocked checklist.
  caption.amber = checklistBlocked(facts);
  if (own) {
    caption.text = *own;
    return caption;
  }
  if (factState(facts.blockers) == FactState::known) {
    if (auto refusal = facts.blockers.value().refusal()) {
      caption.text = QString::fromStdString(*refusal);
      return caption;
    }
  }
  const ClosingJobsCheck verdict = closingJobsCheck(facts.tasks, facts.ticks);
  const auto* refused = std::get_if<ClosingJobsRefused>(&verdict);
  // Has to return before the count below: an empty list would count as 0 and end in a caption that
  // sounds as if nothing were wrong.
  if (refused && refused->unticked.empty()) {
    caption.text = QString::fromStdString(refused->message);
    return caption;
  }
  // Any verdict other than a refusal counts as 0 and goes on to the captions about saving.
  const std::size_t unticked = refused ? refused->unticked.size() : 0;
  if (unticked == 1) {
    caption.text = QStringLiteral("1 closing job left to tick.");
  } else if (unticked > 1) {
    caption.text = QString::number(unticked) + QStringLiteral(" closing jobs left to tick.");
  } else if (!facts.exportStatus.changedDays.empty()) {
    caption.text = QStringLiteral("Cash out ends the day and saves its sales.");
  } else {
    // Stays "never" when no export has been recorded.
    QString when = QStringLiteral("never");
    if (const auto& last = facts.exportStatus.lastExportAt) {
      const QDateTime wall = zone.wallOf(*last).toUtcDateTime();
      // Calendar dates in the zone are compared, not hours passed: a save at 23:50 seen at 00:10
      // is twenty minutes old but gets the day with its time, not "today at".
      when = zone.dateOf(*last) == zone.dateOf(now) ? QStringLiteral("today at ") + formatClock(wall)
                                                     : formatDayAndClock(wall);
    }
    caption.text = QStringLiteral("All sales saved. Last saved ") + when + QLatin1Char('.');
  }
  return caption;
}

}  // namespace quorvel
