#pragma once

#include "core/providers/providers.h"
#include "shared/widgets/async_data_view.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvel {

struct BusinessSettings;
struct SettleableTable;

// "1 order", "2 orders".
QString settleableOrderCountText(int count);
// Where a Payments card goes: the table's pay flow, the id percent-encoded as a query value.
QString paymentRouteFor(const std::string& tableId);

// The Payments page: the tables whose open visit holds orders, largest amount first, live.
class PaymentScreenModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
  Q_PROPERTY(quorvel::AsyncFact* fact READ fact CONSTANT)
  Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
  Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)
  // {tableId, name, orders, amount} per card.
  Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
 public:
  explicit PaymentScreenModel(QObject* parent = nullptr);
  ~PaymentScreenModel() override;

  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* view);
  void start(ProviderContainer& container);
  // The router's navigation unless a test gives its own.
  void setNavigator(std::function<void(QString)> go) { go_ = std::move(go); }

  AsyncFact* fact() const { return fact_.get(); }
  static QString errorTitle() { return QStringLiteral("Couldn't load the tables"); }
  bool empty() const { return cards_.isEmpty(); }
  static QString emptyTitle() { return QStringLiteral("Nothing to settle"); }
  static QString emptyMessage() { return QStringLiteral("Open tables with orders appear here."); }
  QVariantList cards() const { return cards_; }

  Q_INVOKABLE void openCard(int index);
  Q_INVOKABLE void retry();

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void viewChanged();
  void changed();

 private:
  void recompute();

  QPointer<QQuickItem> view_;
  ProviderContainer* container_ = nullptr;
  std::vector<ProviderSubscription> subscriptions_;
  std::unique_ptr<AsyncFact> fact_;
  QVariantList cards_;
  std::vector<std::string> tableIds_;
  std::function<void(QString)> go_;
};

}  // namespace quorvel
