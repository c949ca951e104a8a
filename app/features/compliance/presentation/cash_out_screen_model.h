#pragma once

#include "features/compliance/closing_tasks/closing_jobs_rule.h"
#include "features/compliance/presentation/compliance_view_model.h"
#include "core/data/sales/training_mode_provider.h"
#include "features/compliance/closing_tasks/closing_tasks_providers.h"
#include "features/compliance/records/records_export.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/business_today_provider.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>
#include <string>

namespace quorvel {

class BusinessCalendar;
class WallClockZone;
struct OpenDay;

// The header's words of the open day: title, who cashed in when, and the day's store hours.
struct CashOutHeader {
  QString title;
  QString cashedInLine;
  QString hoursPill;  // empty: no pill
  bool operator==(const CashOutHeader&) const = default;
};
CashOutHeader cashOutHeader(const OpenDay& day, const BusinessCalendar* calendar, const WallClockZone& zone);

// "Cash out?" and its message; the unchecked sentence joins it when the jobs couldn't be checked.
QString cashOutQuestionMessage(const std::string& dayId, const ClosingJobsCheck& verdict);

// The Cash Out screen: training panel, the result of a cash out, no day, or the checklist beside
// the header and the takings.
class CashOutScreenModel : public quorvel::ComplianceViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Mode mode READ mode NOTIFY changed)
  Q_PROPERTY(QString dayId READ dayId NOTIFY changed)
  Q_PROPERTY(QString forcedNotice READ forcedNotice NOTIFY changed)
  Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
  Q_PROPERTY(QString cashedInLine READ cashedInLine NOTIFY changed)
  Q_PROPERTY(QString hoursPill READ hoursPill NOTIFY changed)
  Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool resultWorking READ resultWorking NOTIFY changed)
  Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY changed)
  Q_PROPERTY(QString resultLine READ resultLine NOTIFY changed)
  Q_PROPERTY(bool resultFailed READ resultFailed NOTIFY changed)
  Q_PROPERTY(QString resultNote READ resultNote NOTIFY changed)

 public:
  enum Mode { Checklist, Training, Result, NoDay, Loading };
  Q_ENUM(Mode)

  using ComplianceViewModel::ComplianceViewModel;

  Mode mode() const { return mode_; }
  QString dayId() const { return QString::fromStdString(dayId_); }
  QString forcedNotice() const { return forcedNotice_; }
  QString headerTitle() const { return header_.title; }
  QString cashedInLine() const { return header_.cashedInLine; }
  QString hoursPill() const { return header_.hoursPill; }
  QString mainLabel() const;
  bool busy() const { return busy_; }
  bool resultWorking() const;
  QString resultTitle() const;
  QString resultLine() const;
  bool resultFailed() const { return !resultWorking() && saveError_.has_value(); }
  QString resultNote() const;

  // The checklist stands beside the content from 1120 wide, else below it.
  Q_INVOKABLE bool besideAt(double width) const { return width >= 1120; }
  Q_INVOKABLE QString trainingTitle() const { return QStringLiteral("Cash out isn't available in training mode"); }
  Q_INVOKABLE QString panelTitle() const { return QStringLiteral("Before you cash out"); }
  Q_INVOKABLE QString panelCaption() const {
    return QStringLiteral("Unlocks when the list is done · saves to Documents › Quorvel Sales Data");
  }
  // The checklist's main action for this day: the question, then the cash out.
  Q_INVOKABLE void cashOut(const QString& dayId);
  Q_INVOKABLE void tryAgain();
  Q_INVOKABLE void done();

 protected:
  void compute(ProviderContainer& container) override;

 private:
  QCoro::Task<void> confirmAndCashOut(std::string dayId);
  QCoro::Task<void> saveAgain();

  Mode mode_ = Loading;
  std::string dayId_;
  QString forcedNotice_;
  CashOutHeader header_;
  // The screen's own state: the day being cashed out, the run, the verdict it went with.
  std::optional<std::string> cashingDay_;
  bool busy_ = false;
  std::optional<ClosingJobsCheck> verdict_;
  bool saving_ = false;
  std::optional<QString> saveError_;
  std::optional<QString> destination_;

  // The inputs; the closing jobs and their ticks are read at the press and kept alive meanwhile.
  WatchedOf<decltype(trainingModeProvider)> trainingIn_{*this, trainingModeProvider, recomputes()};
  WatchedOf<decltype(openDayProvider)> openDayIn_{*this, openDayProvider, recomputes()};
  WatchedOf<decltype(businessTodayProvider)> todayIn_{*this, businessTodayProvider, recomputes()};
  WatchedOf<decltype(businessCalendarProvider)> calendarIn_{*this, businessCalendarProvider, recomputes()};
  WatchedOf<decltype(recordsSaveProvider)> saveIn_{*this, recordsSaveProvider, recomputes()};
  WatchedOf<decltype(closingTasksProvider)> tasksIn_{*this, closingTasksProvider, recomputes()};
  WatchedOf<decltype(closingTaskTicksProvider)> ticksIn_{*this, closingTaskTicksProvider, recomputes()};
  ContainerBound recomputed_{*this, [this](ProviderContainer&) { recompute(); }};
};

}  // namespace quorvel
