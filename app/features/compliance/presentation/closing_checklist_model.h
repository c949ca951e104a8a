#pragma once

#include "features/compliance/presentation/closing_checklist.h"
#include "features/compliance/presentation/compliance_view_model.h"
#include "features/compliance/closing_tasks/closing_tasks_providers.h"
#include "features/compliance/records/records_export.h"
#include "features/compliance/records/unreadable_records_provider.h"
#include "features/shifts/providers/business_today_provider.h"
#include "shared/widgets/row_list.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace quorvel {

// The closing checklist panel beside Cash Out and End of Day: what must be right before the day
// is cashed out, the main action and its caption. Nothing with no open day.
class ClosingChecklistModel : public quorvel::ComplianceViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY changed)  // empty: the computed one
  Q_PROPERTY(bool hasDay READ hasDay NOTIFY changed)
  Q_PROPERTY(QString dayId READ dayId NOTIFY changed)
  Q_PROPERTY(int statusState READ statusState NOTIFY changed)  // the export status: 0 loading, 1 known, 2 failed
  Q_PROPERTY(QString statusErrorTitle READ statusErrorTitle CONSTANT)
  Q_PROPERTY(QString statusErrorText READ statusErrorText NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* rows READ rows CONSTANT)
  Q_PROPERTY(QString editLabel READ editLabel NOTIFY changed)
  Q_PROPERTY(bool mainEnabled READ mainEnabled NOTIFY changed)
  Q_PROPERTY(QString captionText READ captionText NOTIFY changed)
  Q_PROPERTY(bool captionAmber READ captionAmber NOTIFY changed)

 public:
  explicit ClosingChecklistModel(QObject* parent = nullptr);
  ~ClosingChecklistModel() override;

  QString caption() const { return ownCaption_; }
  void setCaption(const QString& caption);
  bool hasDay() const { return !facts_.openDayId.empty(); }
  QString dayId() const { return QString::fromStdString(facts_.openDayId); }
  int statusState() const { return statusState_; }
  QString statusErrorTitle() const { return QStringLiteral("Couldn't check saved sales"); }
  QString statusErrorText() const { return statusErrorText_; }
  // Roles label, icon, colour, actionLabel and toggles.
  RowList<ChecklistRow>* rows() const { return rows_.get(); }
  QString editLabel() const { return checklistEditLabel(facts_); }
  bool mainEnabled() const { return hasDay() && !checklistBlocked(facts_); }
  QString captionText() const { return computed_.text; }
  bool captionAmber() const { return computed_.amber; }

  Q_INVOKABLE void rowAction(int index);
  Q_INVOKABLE void toggleRow(int index);
  Q_INVOKABLE void retryStatus();
  Q_INVOKABLE void edit();
  // Hands the open day to the screen, when the action is enabled.
  Q_INVOKABLE void pressMain();

 Q_SIGNALS:
  void mainPressed(const QString& dayId);

 protected:
  void compute(ProviderContainer& container) override;

 private:
  QString ownCaption_;
  ChecklistFacts facts_;
  int statusState_ = 0;
  QString statusErrorText_;
  std::unique_ptr<RowList<ChecklistRow>> rows_;
  ChecklistCaption computed_;

  // The inputs; the open day's damaged records are picked as it opens.
  WatchedOf<decltype(openDayIdProvider)> openDayIn_{*this, openDayIdProvider, recomputes()};
  WatchedOf<decltype(realRecordsExportStatusProvider)> exportIn_{*this, realRecordsExportStatusProvider, recomputes()};
  WatchedOf<decltype(cashOutBlockersProvider)> blockersIn_{*this, cashOutBlockersProvider, recomputes()};
  WatchedOf<decltype(closingTasksProvider)> tasksIn_{*this, closingTasksProvider, recomputes()};
  WatchedOf<decltype(closingTaskTicksProvider)> ticksIn_{*this, closingTaskTicksProvider, recomputes()};
  WatchedOf<decltype(canEditClosingTasksProvider)> canEditIn_{*this, canEditClosingTasksProvider, recomputes()};
  WatchedKeyed<decltype(unreadableRecordsProvider(std::string()))> unreadableIn_{*this, recomputes()};
  ContainerBound recomputed_{*this, [this](ProviderContainer&) { recompute(); }};
};

}  // namespace quorvel
