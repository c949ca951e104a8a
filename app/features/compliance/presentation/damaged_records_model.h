#pragma once

#include "core/data/sales/unreadable_record.h"
#include "features/compliance/presentation/compliance_view_model.h"
#include "features/compliance/records/unreadable_records_provider.h"
#include "features/tables/providers/floor_providers.h"
#include "shared/widgets/row_list.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

// "Paid · Collected · 3:05 PM · Amount not known".
QString damagedRecordDetail(const UnreadableRecord& record);

enum class DamagedRecordAction { none, voidIt, close, collect };

struct DamagedRecordRow {
  QString key;  // kind and id, so the list updates in place
  QString title;
  QString detail;
  QString actionLabel;
  DamagedRecordAction action = DamagedRecordAction::none;
  std::size_t record = 0;  // index into the records
  bool operator==(const DamagedRecordRow&) const = default;
};

// One row a record, and "Handed over?" after a takeout neither voided nor collected. Table
// names come from the floor's tables (id -> name) when known.
std::vector<DamagedRecordRow> damagedRecordRows(const std::vector<UnreadableRecord>& records,
                                                const std::map<std::string, std::string>& tableNames);

// The damaged-records panel of one business day.
class DamagedRecordsModel : public quorvel::ComplianceViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString dayId READ dayId WRITE setDayId NOTIFY changed)
  Q_PROPERTY(int loadState READ loadState NOTIFY changed)  // 0 loading, 1 known, 2 failed
  Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* rows READ rows CONSTANT)

 public:
  explicit DamagedRecordsModel(QObject* parent = nullptr);
  ~DamagedRecordsModel() override;

  QString dayId() const { return dayId_; }
  void setDayId(const QString& dayId);
  int loadState() const { return state_; }
  // "Checking the records...", "Couldn't check the records", "Every record can be read." or empty.
  QString stateText() const;
  // Roles key, title, detail and actionLabel.
  RowList<DamagedRecordRow>* rows() const { return rows_.get(); }

  Q_INVOKABLE void act(int index);

 protected:
  void compute(ProviderContainer& container) override;

 private:
  QCoro::Task<void> run(DamagedRecordAction action, UnreadableRecord record);

  QString dayId_;
  int state_ = 0;
  std::vector<UnreadableRecord> records_;
  std::unique_ptr<RowList<DamagedRecordRow>> rows_;

  // The inputs; the records are those of the day given.
  WatchedOf<decltype(floorTablesProvider)> tablesIn_{*this, floorTablesProvider, recomputes()};
  WatchedKeyed<decltype(unreadableRecordsProvider(std::string()))> recordsIn_{*this, recomputes()};
  ContainerBound recomputed_{*this, [this](ProviderContainer&) { recompute(); }};
};

// Opens the panel for a business day as a modal dialog.
void showDamagedRecords(QQuickItem* context, const QString& dayId);

}  // namespace quorvel
