/*
 * Picks which of its views the Cash Out screen shows and carries a cash out from the question to
 * its result. compute() rebuilds the shown fields from the providers, while the run keeps its own
 * state in cashingDay_, busy_ and verdict_, which compute() leaves untouched. confirmAndCashOut()
 * sets that state around the action and recomputes before and after it. The result texts then mix
 * the run's state with the state of the records save, which can also be repeated alone.
 */
#include "features/compliance/presentation/cash_out_screen_model.h"

#include "core/format/bidi_isolate.h"
#include "core/data/sales/open_day.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/exceptions.h"
#include "core/format/business_day_format.h"
#include "core/format/clock_format.h"
#include "core/platform/app_environment.h"
#include "core/platform/sales_data_folder.h"
#include "core/providers/process_state.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/compliance/closing_tasks/closing_tasks_providers.h"
#include "features/compliance/providers/cash_out_action.h"
#include "features/compliance/records/records_export.h"
#include "features/shifts/models/business_calendar.h"
#include "features/shifts/models/day_id.h"
#include "features/shifts/models/wall_clock_zone.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"

#include <QVariantMap>

namespace quorvel {

namespace {

QString dayText(const std::string& dayId) { return formatBusinessDay(QString::fromStdString(dayId)); }

}  // namespace

// A day without a cash-in time leaves cashedInLine empty, and a missing or empty name drops only
// the "by" part. The calendar may be null, which leaves the pill empty.
CashOutHeader cashOutHeader(const OpenDay& day, const BusinessCalendar* calendar, const WallClockZone& zone) {
  CashOutHeader header;
  header.title = QStringLiteral("Cash out · ") + dayText(day.id);
  if (day.cashedInAt) {
    header.cashedInLine = QStringLiteral("Cashed in ") + formatClock(zone.wallOf(*day.cashedInAt).toUtcDateTime());
    if (day.cashedInBy && !day.cashedInBy->empty())
      header.cashedInLine += QStringLiteral(" by ") + isolated(QString::fromStdString(*day.cashedInBy));
  }
  std::optional<QDate> date;
  try {
    date = readDayId(day.id);
  } catch (const ArgumentError&) {
    // An unreadable day shows no pill.
  }
  // The weekday is Qt's, 1 for Monday to 7 for Sunday. Both ends must be set to show hours: open
  // at 540 and close at 1320 gives the two times joined by a dash, while a day with only one of
  // them reads "No store hours".
  if (calendar && date && date->isValid()) {
    const int weekday = date->dayOfWeek();
    const auto open = calendar->hours().openMinutesOn(weekday);
    const auto close = calendar->hours().closeMinutesOn(weekday);
    header.hoursPill = open && close ? formatMinutesOfDay(*open) + QStringLiteral(" \u2013 ") + formatMinutesOfDay(*close)
                                     : QStringLiteral("No store hours");
  }
  return header;
}

QString cashOutQuestionMessage(const std::string& dayId, const ClosingJobsCheck& verdict) {
  QString message = QStringLiteral("End ") + dayText(dayId) + QStringLiteral(" and save its sales.");
  if (std::holds_alternative<ClosingJobsUnchecked>(verdict))
    message += QLatin1Char(' ') + QString::fromLatin1(kClosingJobsUncheckedNote);
  return message;
}

// The order of the checks is the priority of the views: training, then a running or finished cash
// out, then the open day. The early returns leave dayId_, header_ and forcedNotice_ as they were.
void CashOutScreenModel::compute(ProviderContainer& c) {
  // Read ahead of every return, because the result view takes its texts from these fields although
  // compute() stops early in that mode.
  const RecordsSaveState records = c.read(recordsSaveProvider);
  saving_ = records.saving;
  saveError_ = records.errorText;
  destination_ = records.outcomeDestination;
  const auto training = c.read(trainingModeProvider);
  if (factState(training) == FactState::known && training.value()) {
    mode_ = Training;
    return;
  }
  // Must come before the open day is looked at: cashing out ends that day, and the result would
  // otherwise give way to the view for no day.
  if (cashingDay_) {
    mode_ = Result;
    return;
  }
  const auto openDay = c.read(openDayProvider);
  if (factState(openDay) != FactState::known) {
    mode_ = factState(openDay) == FactState::failed ? NoDay : Loading;
    return;
  }
  if (!openDay.value()) {
    mode_ = NoDay;
    return;
  }
  mode_ = Checklist;
  dayId_ = openDay.value()->id;
  const BusinessToday today = c.read(businessTodayProvider);
  forcedNotice_ = today.cashOut() == CashOutDue::force
                      ? dayText(dayId_) + QStringLiteral(" wasn't cashed out. Cash out to start today.")
                      : QString();
  const std::optional<BusinessCalendar> calendar = c.read(businessCalendarProvider);
  // The pointer refers to the local optional, so it is good for this call only.
  header_ = cashOutHeader(*openDay.value(), calendar ? &*calendar : nullptr, *c.read(wallClockZoneProvider));
  // Building the checklist side needs the running environment (where sales are saved).
  salesDataLocation(c.read(processStateProvider)->part<RunningEnvironment>());
}

QString CashOutScreenModel::mainLabel() const {
  return QStringLiteral("Cash Out ") + formatBusinessWeekday(QString::fromStdString(dayId_));
}

// busy_ covers the cash out itself and saving_ the records save. A repeated save sets only the
// second, and the texts still go back to "Cashing out".
bool CashOutScreenModel::resultWorking() const { return busy_ || saving_; }

QString CashOutScreenModel::resultTitle() const {
  // The run's day comes first, since dayId_ is not refreshed while the result is shown.
  const QString day = dayText(cashingDay_.value_or(dayId_));
  return resultWorking() ? QStringLiteral("Cashing out ") + day : day + QStringLiteral(" is cashed out");
}

QString CashOutScreenModel::resultLine() const {
  if (resultWorking()) return QStringLiteral("Cashing out ") + dayText(cashingDay_.value_or(dayId_)) + QStringLiteral("...");
  // A failed save shows here and not in the title: the day stays cashed out, only its records were
  // not saved.
  if (saveError_) return *saveError_;
  if (destination_) return QStringLiteral("Saved to ") + *destination_ + QLatin1Char('.');
  return QStringLiteral("Sales saved.");
}

QString CashOutScreenModel::resultNote() const {
  if (resultWorking() || !verdict_ || !std::holds_alternative<ClosingJobsUnchecked>(*verdict_)) return {};
  return QString::fromLatin1(kClosingJobsUncheckedNote);
}

void CashOutScreenModel::cashOut(const QString& dayId) {
  // cashingDay_ stays set after a run that gave an outcome, so later presses end here. A run
  // without one clears it and the press works again.
  if (busy_ || cashingDay_) return;
  confirmAndCashOut(dayId.toStdString());
}

// The day id is taken by value because the coroutine outlives the caller's string.
QCoro::Task<void> CashOutScreenModel::confirmAndCashOut(std::string dayId) {
  // The screen can close while the dialog or the action is pending. These pointers turn null then,
  // and are tested after each wait before use.
  QPointer<CashOutScreenModel> self(this);
  QPointer<QQuickItem> context(view());
  ProviderContainer* c = container();
  if (!c) co_return;
  const std::optional<CashOutAction> action = c->read(cashOutProvider);
  if (!action) co_return;
  // This verdict only words the question. The one kept for the result comes from the action's
  // outcome.
  const ClosingJobsCheck verdict = closingJobsCheck(c->read(closingTasksProvider), c->read(closingTaskTicksProvider));
  const QVariantMap question{{QStringLiteral("title"), QStringLiteral("Cash out?")},
                             {QStringLiteral("message"), cashOutQuestionMessage(dayId, verdict)},
                             {QStringLiteral("confirmLabel"), QStringLiteral("Cash Out")},
                             {QStringLiteral("cancelLabel"), QStringLiteral("Cancel")},
                             {QStringLiteral("icon"), QStringLiteral("event_available")},
                             {QStringLiteral("risky"), false}};
  auto asking = showAppDialog(context, {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppConfirmationDialog")}, question);
  const std::optional<QVariant> answer = co_await std::move(asking);
  // A dismissed dialog, a "Cancel" or a closed screen ends here, before any state has changed.
  if (!answer || !answer->toBool() || !self || !context) co_return;
  // The result view from here on, so the action can't start twice from this screen.
  self->cashingDay_ = dayId;
  self->busy_ = true;
  self->verdict_.reset();
  self->recompute();
  // Shared between the work, which fills it, and this coroutine, which reads it. An action that
  // throws never reaches the assignment, so it stays empty.
  auto outcome = std::make_shared<std::optional<CashOutOutcome>>();
  // The work holds copies and no pointer to the model, so it doesn't depend on the screen staying
  // open.
  AppNotifier::Work work = [action = *action, dayId, outcome]() -> QCoro::Task<void> {
    auto awaited4 = action(dayId);
    *outcome = co_await std::move(awaited4);
  };
  auto running = AppNotifier::forItem(context).run(std::move(work), QStringLiteral("Couldn't cash out. Try again."));
  co_await std::move(running);
  if (!self) co_return;
  self->busy_ = false;
  if (*outcome) {
    self->verdict_ = (*outcome)->closingJobs;
  } else {
    // No outcome means no cash out to show: clearing the day lets compute() go back to the open
    // day's view.
    self->verdict_.reset();
    self->cashingDay_.reset();
  }
  self->recompute();
}

void CashOutScreenModel::tryAgain() {
  // False while a save is running, so a press during one does nothing. The retry repeats the save
  // of the records, never the cash out.
  if (!resultFailed()) return;
  saveAgain();
}

QCoro::Task<void> CashOutScreenModel::saveAgain() {
  ProviderContainer* c = container();
  if (!c) co_return;
  // The local pointer keeps the controller alive across the wait. No member is touched afterwards,
  // so the model itself needs no guard here.
  std::shared_ptr<RecordsSaveController> records = c->read(recordsSaveProvider.notifier());
  auto saving = records->save();
  co_await std::move(saving);
}

void CashOutScreenModel::done() { navigate(QStringLiteral("/end-of-day")); }

}  // namespace quorvel
