#pragma once

#include "core/platform/exported_files.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/compliance/presentation/compliance_view_model.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/training_mode_provider.h"
#include "features/compliance/records/records_export.h"
#include "features/compliance/takings/takings_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/tables/providers/floor_providers.h"
#include "features/compliance/takings/day_takings.h"
#include "shared/widgets/row_list.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvel {

// The menu's dishes and those without a known category, for the day's snapshot.
struct MenuCounts {
  std::int64_t dishes = 0;
  std::int64_t uncategorized = 0;
  bool operator==(const MenuCounts&) const = default;
};
extern const Provider<AsyncValue<MenuCounts>> menuCountsProvider;

// The sales records card's lines: the three newest files and how many more there are.
struct SalesRecordsLines {
  QString location;
  QString emptyText;  // "No sales files yet. Cash Out saves a copy here." when the folder holds none
  std::vector<std::pair<QString, QString>> files;  // name, "<day and clock>  ·  <size>"
  QString moreLine;  // "+ 2 more in the folder"
};
SalesRecordsLines salesRecordsLines(const ExportedFiles& listing);

// A best seller of the day; names are unique among them.
struct TopItemRow {
  QString name;
  QString sold;    // "2 sold"
  QString amount;
  bool operator==(const TopItemRow&) const = default;
};

// A line of the day's snapshot, keyed by its label.
struct SnapshotRow {
  QString label;
  QString value;
  bool operator==(const SnapshotRow&) const = default;
};

// A sales file of the records card, keyed by its name.
struct RecordFileRow {
  QString name;
  QString detail;
  bool operator==(const RecordFileRow&) const = default;
};

// "No confirmed order items yet today." / "No confirmed order items on Mon 5 Jan.".
QString topItemsEmptyText(bool notYet, const QString& dayPhrase);

// The End of Day screen: training panel; no open day (the last cash out's takings); or the open
// day's summary beside the closing checklist. The sales records card shows in both day states.
class EndOfDayModel : public quorvel::ComplianceViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Mode mode READ mode NOTIFY changed)
  Q_PROPERTY(QString dayId READ dayId NOTIFY changed)
  Q_PROPERTY(int lastCashOutState READ lastCashOutState NOTIFY changed)  // 0 nothing, 1 a day, 2 failed
  Q_PROPERTY(QString lastCashOutDay READ lastCashOutDay NOTIFY changed)
  Q_PROPERTY(QString lastCashOutTitle READ lastCashOutTitle NOTIFY changed)
  Q_PROPERTY(QString lastCashOutError READ lastCashOutError NOTIFY changed)
  Q_PROPERTY(int summaryState READ summaryState NOTIFY changed)  // 0 loading, 1 known, 2 failed
  Q_PROPERTY(QString summaryError READ summaryError NOTIFY changed)
  Q_PROPERTY(QString dayLabel READ dayLabel NOTIFY changed)
  Q_PROPERTY(QString totalSales READ totalSales NOTIFY changed)
  Q_PROPERTY(QString orderCount READ orderCount NOTIFY changed)
  Q_PROPERTY(QString ordersSubtitle READ ordersSubtitle NOTIFY changed)
  Q_PROPERTY(QString averageOrder READ averageOrder NOTIFY changed)
  Q_PROPERTY(QString openTables READ openTables NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* topItems READ topItems CONSTANT)
  Q_PROPERTY(QString topItemsEmpty READ topItemsEmpty NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* snapshot READ snapshot CONSTANT)
  Q_PROPERTY(int recordsState READ recordsState NOTIFY changed)  // 0 loading, 1 known, 2 failed
  Q_PROPERTY(QString recordsLocation READ recordsLocation NOTIFY changed)
  Q_PROPERTY(QString recordsEmpty READ recordsEmpty NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* recordFiles READ recordFiles CONSTANT)
  Q_PROPERTY(QString recordsMore READ recordsMore NOTIFY changed)

 public:
  enum Mode { OpenDay, Training, NoDay, Loading };
  Q_ENUM(Mode)

  explicit EndOfDayModel(QObject* parent = nullptr);
  ~EndOfDayModel() override;

  Mode mode() const { return mode_; }
  QString dayId() const { return QString::fromStdString(dayId_); }
  int lastCashOutState() const { return lastState_; }
  QString lastCashOutDay() const { return lastDay_; }
  QString lastCashOutTitle() const;
  QString lastCashOutError() const { return lastError_; }
  int summaryState() const { return summaryState_; }
  QString summaryError() const { return summaryError_; }
  QString dayLabel() const { return dayLabel_; }
  QString totalSales() const { return totalSales_; }
  QString orderCount() const { return orderCount_; }
  QString ordersSubtitle() const { return ordersSubtitle_; }  // "Confirmed today", "Confirmed on Sat 8 Mar"
  QString averageOrder() const { return averageOrder_; }
  QString openTables() const { return openTables_; }
  RowList<TopItemRow>* topItems() const { return topItems_.get(); }
  QString topItemsEmpty() const { return topItemsEmpty_; }
  RowList<SnapshotRow>* snapshot() const { return snapshot_.get(); }
  int recordsState() const { return recordsState_; }
  QString recordsLocation() const { return records_.location; }
  QString recordsEmpty() const { return records_.emptyText; }
  RowList<RecordFileRow>* recordFiles() const { return recordFiles_.get(); }
  QString recordsMore() const { return records_.moreLine; }

  Q_INVOKABLE QString trainingTitle() const { return QStringLiteral("End of Day isn't available in training mode"); }
  Q_INVOKABLE bool sideBySideAt(double width) const { return width >= 900; }
  Q_INVOKABLE bool besideAt(double width) const { return width >= 1120; }
  Q_INVOKABLE void goCashOut() { navigate(QStringLiteral("/cash-out")); }
  Q_INVOKABLE void retryLastCashOut();
  Q_INVOKABLE void retrySummary();
  Q_INVOKABLE void retryRecords();
  Q_INVOKABLE void exportRecords();

 protected:
  void compute(ProviderContainer& container) override;

 private:
  void computeSummary(ProviderContainer& c);
  void showRecordFiles();

  Mode mode_ = Loading;
  std::string dayId_;
  int lastState_ = 0;
  QString lastDay_;
  QString lastError_;
  int summaryState_ = 0;
  QString summaryError_;
  QString dayLabel_;
  QString totalSales_;
  QString orderCount_;
  QString ordersSubtitle_;
  QString averageOrder_;
  QString openTables_;
  std::unique_ptr<RowList<TopItemRow>> topItems_;
  QString topItemsEmpty_;
  std::unique_ptr<RowList<SnapshotRow>> snapshot_;
  int recordsState_ = 0;
  SalesRecordsLines records_;
  std::unique_ptr<RowList<RecordFileRow>> recordFiles_;

  // The inputs; the open day's takings are picked as it opens.
  WatchedOf<decltype(trainingModeProvider)> trainingIn_{*this, trainingModeProvider, recomputes()};
  WatchedOf<decltype(openDayIdProvider)> openDayIn_{*this, openDayIdProvider, recomputes()};
  WatchedOf<decltype(lastCashedOutDayProvider)> lastCashOutIn_{*this, lastCashedOutDayProvider, recomputes()};
  WatchedOf<decltype(businessTodayProvider)> todayIn_{*this, businessTodayProvider, recomputes()};
  WatchedOf<decltype(exportedFilesProvider)> filesIn_{*this, exportedFilesProvider, recomputes()};
  WatchedOf<decltype(knownBusinessSettingsProvider)> settingsIn_{*this, knownBusinessSettingsProvider, recomputes()};
  WatchedOf<decltype(floorTablesProvider)> tablesIn_{*this, floorTablesProvider, recomputes()};
  WatchedOf<decltype(openTablesOnFloorProvider)> openTablesIn_{*this, openTablesOnFloorProvider, recomputes()};
  WatchedOf<decltype(menuCountsProvider)> menuCountsIn_{*this, menuCountsProvider, recomputes()};
  WatchedKeyed<decltype(dayTakingsProvider(std::string()))> takingsIn_{*this, recomputes()};
  ContainerBound recomputed_{*this, [this](ProviderContainer&) { recompute(); }};
};

}  // namespace quorvel
