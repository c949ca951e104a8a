#pragma once

#include "core/providers/providers.h"
#include "core/sales_domain/order_enums.h"
#include "core/sales_domain/order_model.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/payment_controls.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"
#include "core/data/business/business_settings_provider.h"
#include "features/auth/providers/member_providers.h"
#include "features/takeout/providers/takeout_queue_provider.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

// A ticket's card, keyed by its order: a map of the ticket's texts, its bill breakdown and its
// actions.
struct TakeoutCard {
  QString orderId;
  QVariantMap card;
  bool operator==(const TakeoutCard&) const = default;
};

// A column of the counter, keyed by its stage ("placed", "ready", "collected"). Its cards are a
// list of their own, kept for the column's life, so one ticket's change repaints its card only.
struct TakeoutColumn {
  QString key;
  QString title;  // "PLACED (2)"
  QString emptyText;
  RowList<TakeoutCard>* cards = nullptr;
  bool operator==(const TakeoutColumn&) const = default;
};

// The counter: three columns of takeout tickets, the moves and the void a working member may
// make, and the cards' expanded flags.
class TakeoutScreenModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::AsyncFact* fact READ fact CONSTANT)
  Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
  Q_PROPERTY(QString heading READ heading CONSTANT)
  Q_PROPERTY(QString newOrderLabel READ newOrderLabel CONSTANT)
  Q_PROPERTY(bool canWork READ canWork NOTIFY changed)
  // Placed, ready and collected (roles title, emptyText, cards: a list with the role card).
  Q_PROPERTY(quorvel::RowListModel* columns READ columns CONSTANT)
 public:
  explicit TakeoutScreenModel(QObject* parent = nullptr);
  ~TakeoutScreenModel() override;

  // The router's navigation unless a test gives its own.
  void setNavigator(std::function<void(QString)> go) { go_ = std::move(go); }
  // The order flow's move and void unless a test gives its own.
  using Mover = std::function<QCoro::Task<void>(OrderModel, Fulfilment)>;
  using Voider = std::function<QCoro::Task<VoidPrintOutcome>(OrderModel, std::string)>;
  void setTicketActions(Mover move, Voider voidTicket) {
    move_ = std::move(move);
    void_ = std::move(voidTicket);
  }

  AsyncFact* fact() const { return fact_.get(); }
  static QString errorTitle() { return QStringLiteral("Couldn't load the takeout queue"); }
  static QString heading() { return QStringLiteral("Counter queue"); }
  static QString newOrderLabel() { return QStringLiteral("New Takeout Order"); }
  bool canWork() const { return canWork_; }
  RowList<TakeoutColumn>* columns() const { return columns_.get(); }

  // Side by side from 1000 logical pixels; stacked and scrolling below.
  Q_INVOKABLE static bool sideBySideAt(double width) { return width >= 1000; }
  Q_INVOKABLE void newOrder();
  // target: 0 placed, 1 ready, 2 collected.
  Q_INVOKABLE void move(const QString& orderId, int target);
  Q_INVOKABLE void voidTicket(const QString& orderId, const QString& reason);
  Q_INVOKABLE void toggleExpanded(const QString& orderId);
  Q_INVOKABLE void retry();

 Q_SIGNALS:
  void changed();

 private:
  void start(ProviderContainer& container);
  void recompute();
  // A change recomputes; a container's first states are taken together by `started_`.
  void inputChanged(const void* previous) {
    if (previous) recompute();
  }
  const OrderModel* find(const QString& orderId) const;
  static QCoro::Task<void> runMove(QPointer<TakeoutScreenModel> self, OrderModel order, Fulfilment target);
  static QCoro::Task<void> runVoidOf(QPointer<TakeoutScreenModel> self, OrderModel order, std::string reason);
  static QCoro::Task<void> runNewOrder(QPointer<TakeoutScreenModel> self);

  std::unique_ptr<AsyncFact> fact_;
  bool canWork_ = false;
  std::unique_ptr<RowList<TakeoutColumn>> columns_;
  std::unique_ptr<RowList<TakeoutCard>> columnCards_[3];
  std::vector<OrderModel> tickets_;
  std::set<std::string> expanded_;
  // Each shown ticket's bill breakdown, by order id: kept across rebuilds so a card's rows update in place.
  std::map<std::string, std::unique_ptr<BillBreakdownList>> breakdowns_;
  std::function<void(QString)> go_;
  Mover move_;
  Voider void_;
  WatchedOf<decltype(takeoutQueueProvider)> queueIn_{*this, takeoutQueueProvider, [this](const void* p) { inputChanged(p); }};
  WatchedOf<decltype(knownBusinessSettingsProvider)> settingsIn_{*this, knownBusinessSettingsProvider,
                                                                [this](const void* p) { inputChanged(p); }};
  WatchedOf<decltype(currentMemberProvider)> memberIn_{*this, currentMemberProvider, [this](const void* p) { inputChanged(p); }};
  ContainerBound started_{*this, [this](ProviderContainer& container) { start(container); }};
};

}  // namespace quorvel
