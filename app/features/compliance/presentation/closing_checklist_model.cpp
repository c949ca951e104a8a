/*
 * Feeds the closing checklist panel and acts on its presses. compute() gathers the providers'
 * answers into facts_, then derives the rows and the caption from them. Presses arrive as a row
 * index and follow the action or job id stored in that row. Retries don't edit rows but invalidate
 * the provider behind them.
 */
#include "features/compliance/presentation/closing_checklist_model.h"

#include "core/errors/error_messages.h"
#include "core/platform/health/device_health_provider.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/compliance/closing_tasks/closing_tasks_providers.h"
#include "features/compliance/presentation/closing_tasks_editor_model.h"
#include "features/compliance/presentation/damaged_records_model.h"
#include "features/compliance/records/records_export.h"
#include "features/compliance/records/unreadable_records_provider.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "shared/widgets/app_notify.h"

namespace quorvel {

void ClosingChecklistModel::setCaption(const QString& caption) {
  // An unchanged caption stops here, without a recompute or a signal. A changed one needs the
  // recompute because compute() builds the shown caption from it.
  if (ownCaption_ == caption) return;
  ownCaption_ = caption;
  scheduleRecompute();
  Q_EMIT changed();
}

// Each role reads one value from a row, and row.key tells the list which row is which. "toggles"
// is true only for job rows whose ticks are known.
ClosingChecklistModel::ClosingChecklistModel(QObject* parent)
    : ComplianceViewModel(parent),
      rows_(std::make_unique<RowList<ChecklistRow>>(
          std::vector<RowRole<ChecklistRow>>{
              {"label", [](const ChecklistRow& row) { return QVariant(row.label); }},
              {"icon", [](const ChecklistRow& row) { return QVariant(row.icon()); }},
              {"colour", [](const ChecklistRow& row) { return QVariant(row.colour()); }},
              {"actionLabel", [](const ChecklistRow& row) { return QVariant(row.actionLabel); }},
              {"toggles", [](const ChecklistRow& row) { return QVariant(row.toggleJobId.has_value()); }}},
          [](const ChecklistRow& row) { return row.key; }, this)) {}

ClosingChecklistModel::~ClosingChecklistModel() = default;

void ClosingChecklistModel::compute(ProviderContainer& c) {
  const std::string day = c.read(openDayIdProvider).value_or("");
  // The unreadable records belong to one day, so the watch follows the open day. Without a day it
  // is dropped, the fact keeps its loading default and no records row appears.
  if (day.empty()) unreadableIn_.clear();
  else unreadableIn_.watch(unreadableRecordsProvider(day));
  ChecklistFacts facts;
  facts.openDayId = day;
  const auto status = c.read(realRecordsExportStatusProvider);
  switch (factState(status)) {
    // statusState_ is 0 while loading, 1 when known and 2 when failed. The error text belongs to
    // 2; the other states leave the last text in place.
    case FactState::loading: statusState_ = 0; break;
    case FactState::failed:
      statusState_ = 2;
      statusErrorText_ = friendlyError(status.errorOrNull()->error, QStringLiteral("Couldn't read sales records."));
      break;
    case FactState::known:
      statusState_ = 1;
      facts.exportStatus = status.value();
      break;
  }
  facts.blockers = c.read(cashOutBlockersProvider);
  if (!day.empty()) facts.unreadable = c.read(unreadableRecordsProvider(day));
  facts.tasks = c.read(closingTasksProvider);
  facts.ticks = c.read(closingTaskTicksProvider);
  facts.canEdit = c.read(canEditClosingTasksProvider);
  // Stored first, so that rows and caption are both made from the same set.
  facts_ = std::move(facts);
  rows_->replace(checklistRows(facts_));
  // An empty own caption counts as none. The clock is called here, so "today" in the caption is
  // the day of this compute.
  computed_ = checklistCaption(facts_, ownCaption_.isEmpty() ? std::nullopt : std::optional<QString>(ownCaption_),
                               c.read(clockProvider)(), *c.read(wallClockZoneProvider));
}

void ClosingChecklistModel::rowAction(int index) {
  ProviderContainer* c = container();
  const ChecklistRow* row = rows_->at(index);
  // An index without a row, or a model without a container, does nothing.
  if (!c || !row) return;
  switch (row->action) {
    case ChecklistAction::none: break;
    case ChecklistAction::retryBlockers: c->invalidate(cashOutBlockersProvider); break;
    case ChecklistAction::goTables: navigate(QStringLiteral("/tables")); break;
    case ChecklistAction::goTakeout: navigate(QStringLiteral("/takeout")); break;
    case ChecklistAction::viewRecords: showDamagedRecords(view(), dayId()); break;
    case ChecklistAction::retryJobs: c->invalidate(closingTasksProvider); break;
    case ChecklistAction::retryTicks: c->invalidate(closingTaskTicksProvider); break;
  }
}

void ClosingChecklistModel::toggleRow(int index) {
  ProviderContainer* c = container();
  const ChecklistRow* row = rows_->at(index);
  if (!c || !row || !row->toggleJobId) return;
  std::shared_ptr<ClosingTaskTicks> ticks = c->read(closingTaskTicksProvider.notifier());
  // Copied out of the row, because a toggle changes the ticks and the rows may be replaced while
  // the work still needs the id.
  const std::string jobId = *row->toggleJobId;
  // toggle() is a plain call that throws when the tick can't be stored. Inside a coroutine that
  // failure travels with the task to runAndReport, which has the message for it.
  AppNotifier::Work work = [ticks, jobId]() -> QCoro::Task<void> {
    ticks->toggle(jobId);
    co_return;
  };
  runAndReport(view(), std::move(work), QStringLiteral("Couldn't update the closing job. Try again."));
}

void ClosingChecklistModel::retryStatus() {
  if (ProviderContainer* c = container()) c->invalidate(realRecordsExportStatusProvider);
}

void ClosingChecklistModel::edit() {
  if (container()) showClosingTasksEditor(view());
}

void ClosingChecklistModel::pressMain() {
  // The signal carries the day this checklist was made for, so the receiver doesn't have to look
  // it up again.
  if (mainEnabled()) Q_EMIT mainPressed(dayId());
}

}  // namespace quorvel
