#pragma once

#include "core/data/business/business_settings_provider.h"
#include "core/providers/providers.h"
#include "features/orders/providers/order_providers.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

struct BusinessSettings;
struct SettleableTable;

// "1 order", "2 orders".
QString settleableOrderCountText(int count);
// Where a Payments card goes: the table's pay flow, the id percent-encoded as a query value.
QString paymentRouteFor(const std::string& tableId);

// One table to settle as its card shows it.
struct PaymentCard {
  std::string tableId;
  QString name;
  QString orders;  // "2 orders"
  QString amount;
  bool operator==(const PaymentCard&) const = default;
};

// The Payments page: the tables whose open visit holds orders, largest amount first, live.
class PaymentScreenModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::AsyncFact* fact READ fact CONSTANT)
  Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
  Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)
  // Roles: tableId, name, orders, amount.
  Q_PROPERTY(quorvel::RowListModel* cards READ cards CONSTANT)
 public:
  explicit PaymentScreenModel(QObject* parent = nullptr);
  ~PaymentScreenModel() override;

  // The router's navigation unless a test gives its own.
  void setNavigator(std::function<void(QString)> go) { go_ = std::move(go); }

  AsyncFact* fact() const { return fact_.get(); }
  static QString errorTitle() { return QStringLiteral("Couldn't load the tables"); }
  bool empty() const { return cards_->rows().empty(); }
  static QString emptyTitle() { return QStringLiteral("Nothing to settle"); }
  static QString emptyMessage() { return QStringLiteral("Open tables with orders appear here."); }
  RowList<PaymentCard>* cards() const { return cards_.get(); }

  Q_INVOKABLE void openCard(int index);
  Q_INVOKABLE void retry();

 Q_SIGNALS:
  void changed();

 private:
  void recompute();

  std::unique_ptr<AsyncFact> fact_;
  std::unique_ptr<RowList<PaymentCard>> cards_;
  std::function<void(QString)> go_;
  WatchedOf<decltype(settleableTablesProvider)> tables_{*this, settleableTablesProvider, [this] { recompute(); }};
  WatchedOf<decltype(knownBusinessSettingsProvider)> settings_{*this, knownBusinessSettingsProvider,
                                                              [this] { recompute(); }};
};

}  // namespace quorvel
