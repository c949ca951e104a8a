#pragma once

// The decisions behind TableLiveStatus.qml, the small status label the floor shows on each
// table: the label in its colour and, for an occupied table, the open visit's running total or
// "No bill yet".

#include "core/providers/async_value.h"
#include "features/table_service/presentation/table_service_texts.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_session_provider.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace quorvel {

class TableLiveStatusModel : public quorvel::ScreenModel {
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
  explicit TableLiveStatusModel(QObject* parent = nullptr);
  ~TableLiveStatusModel() override;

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

 private:
  // What is shown of each: only a known value, else none.
  const std::optional<TableModel>& table() const;
  const std::optional<TableSessionModel>& visit() const;

  std::string tableId_;
  // The table's own entries, while it has an id.
  WatchedKeyed<decltype(tableByIdProvider(std::string()))> table_{*this, [this] { Q_EMIT changed(); }};
  WatchedKeyed<decltype(activeSessionForTableProvider(std::string()))> visit_{*this, [this] { Q_EMIT changed(); }};
};

}  // namespace quorvel
