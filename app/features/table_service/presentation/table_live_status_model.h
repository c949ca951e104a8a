#pragma once

// The decisions behind TableLiveStatus.qml, the small status label the floor shows on each
// table: the label in its colour and, for an occupied table, the open visit's running total or
// "No bill yet".

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/table_service/presentation/table_service_texts.h"
#include "features/tables/models/table_model.h"
#include "core/sales_domain/table_session_model.h"

#include <QColor>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace quorvel {

class TableLiveStatusModel : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString tableId READ tableId WRITE setTableId NOTIFY tableIdChanged)
  Q_PROPERTY(QString label READ label NOTIFY changed)
  Q_PROPERTY(QColor color READ color NOTIFY changed)
  Q_PROPERTY(bool showsBill READ showsBill NOTIFY changed)
  Q_PROPERTY(bool showsAmount READ showsAmount NOTIFY changed)
  Q_PROPERTY(double amount READ amount NOTIFY changed)
  Q_PROPERTY(QString noBillText READ noBillText CONSTANT)

 public:
  explicit TableLiveStatusModel(QQuickItem* parent = nullptr);
  ~TableLiveStatusModel() override;

  void useContainer(ProviderContainer* container) { given_ = container; }
  void start();

  QString tableId() const { return QString::fromStdString(tableId_); }
  void setTableId(const QString& id);
  QString label() const;
  QColor color() const;
  bool showsBill() const;    // an occupied table
  bool showsAmount() const;  // ... with a running total above 0
  double amount() const;
  static QString noBillText() { return TableServiceTexts::noBillYet(); }

 Q_SIGNALS:
  void tableIdChanged();
  void changed();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  ProviderContainer* container() const;
  void follow();

  ProviderContainer* given_ = nullptr;
  ProviderContainer* followed_ = nullptr;
  std::vector<ProviderSubscription> subscriptions_;
  std::string tableId_;
  std::optional<TableModel> table_;
  std::optional<TableSessionModel> visit_;
};

}  // namespace quorvel
