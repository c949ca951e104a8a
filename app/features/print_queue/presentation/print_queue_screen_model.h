#pragma once

// The decisions behind PrintQueueScreen.qml ("/print-queue"): this device's printing health, the
// counts of waiting, printing and failed tickets, and a card per ticket, newest print activity
// first, with its live print state; each card's print actions are PrintActionButtons'.

#include "core/data/business/business_settings.h"
#include "core/providers/async_value.h"
#include "core/providers/process_state.h"
#include "core/providers/provider_container.h"
#include "core/sales_domain/order_model.h"
#include "features/printing/services/print_actions.h"
#include "features/printing/models/print_station_settings.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"
#include "core/data/business/business_settings_provider.h"
#include "features/orders/providers/order_providers.h"
#include "features/print_queue/providers/print_queue_seams.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/printing/data/print_station_providers.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class ClockTimer;

struct PrintQueueHealth {
  QString text;
  QColor color;
  bool operator==(const PrintQueueHealth&) const = default;
};
PrintQueueHealth printQueueHealth(const AsyncValue<bool>& printingOn, const AsyncValue<PrintStationSettings>& station);

struct PrintJobCounts {
  int pending = 0;
  int printing = 0;  // a held job (printing with an error) counts nowhere
  int failed = 0;
  bool operator==(const PrintJobCounts&) const = default;
};
PrintJobCounts countPrintJobs(const std::vector<OrderModel>& jobs);

// A count above the queue ("1 Pending"), keyed by its label.
struct PrintJobTile {
  QString label;
  int value = 0;
  bool operator==(const PrintJobTile&) const = default;
};
std::vector<PrintJobTile> printJobTiles(const PrintJobCounts& counts);

struct PrintJobCard {
  std::string orderId;
  QString badge;
  QColor badgeColor;
  QString title;     // the table, or "Takeout"
  QString subtitle;  // "Order <short id> - <date and clock>"
  QString voidSummary;
  std::vector<std::pair<QString, QString>> chips;  // label, value
  QString errorText;
  QString voidedNotice;
  std::vector<PrintAction> actions;
  bool operator==(const PrintJobCard&) const = default;
};
PrintJobCard printJobCard(const OrderModel& order, const BusinessSettings& settings, const TicketPrintView& view);

// A card and the order it shows, which the card's print actions act on.
struct PrintJobCardRow {
  PrintJobCard card;
  OrderModel order;
  bool operator==(const PrintJobCardRow&) const = default;
};
// The screen's cards, kept by order id: one ticket's change updates its card in place.
std::unique_ptr<RowList<PrintJobCardRow>> printJobCardList(QObject* parent);

class PrintQueueScreenModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(quorvel::AsyncFact* jobsFact READ jobsFact CONSTANT)
  Q_PROPERTY(QString failedTitle READ failedTitle CONSTANT)
  Q_PROPERTY(QString healthText READ healthText NOTIFY changed)
  Q_PROPERTY(QColor healthColor READ healthColor NOTIFY changed)
  Q_PROPERTY(QString printerLine READ printerLine NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* tiles READ tiles CONSTANT)
  Q_PROPERTY(bool showCancelAll READ showCancelAll NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* cards READ cards CONSTANT)

 public:
  explicit PrintQueueScreenModel(QObject* parent = nullptr);
  ~PrintQueueScreenModel() override;


  static QString title() { return QStringLiteral("Print Queue"); }
  AsyncFact* jobsFact() { return &jobsFact_; }
  static QString failedTitle() { return QStringLiteral("Print jobs can't be shown"); }
  QString healthText() const { return health_.text; }
  QColor healthColor() const { return health_.color; }
  QString printerLine() const;
  // Pending, Printing and Failed (roles label, value).
  RowList<PrintJobTile>* tiles() const { return tiles_.get(); }
  bool showCancelAll() const { return counts_.pending > 0; }
  bool empty() const { return cards_->rows().empty(); }
  QString emptyText() const { return printQueueEmptyText(day_.value().has_value()); }
  RowList<PrintJobCardRow>* cards() const { return cards_.get(); }

  Q_INVOKABLE void retry();

 Q_SIGNALS:
  void changed();

 private:
  void rebuild();
  void planLapseRebuild();

  // Whose tickets in flight count; the container's once followed (unread while the time-out is unknown).
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  ContainerBound processOf_{*this, [this](ProviderContainer& container) { process_ = container.read(processStateProvider); }};
  WatchedOf<decltype(printQueueProvider)> queue_{*this, printQueueProvider, [this] { rebuild(); }};
  WatchedOf<decltype(openDayIdProvider)> day_{*this, openDayIdProvider, [this] { Q_EMIT changed(); }};
  WatchedOf<decltype(knownBusinessSettingsProvider)> settings_{*this, knownBusinessSettingsProvider, [this] { rebuild(); }};
  WatchedOf<decltype(printingEnabledProvider)> printing_{*this, printingEnabledProvider, [this] { rebuild(); }};
  WatchedOf<decltype(printStationSettingsProvider)> station_{*this, printStationSettingsProvider, [this] { rebuild(); }};
  WatchedOf<decltype(printStaleTimeoutProvider)> staleTimeout_{*this, printStaleTimeoutProvider, [this] { rebuild(); }};
  PrintQueueHealth health_;
  PrintJobCounts counts_;
  std::vector<OrderModel> shownOrders_;
  std::unique_ptr<RowList<PrintJobCardRow>> cards_;
  std::unique_ptr<RowList<PrintJobTile>> tiles_;
  AsyncFact jobsFact_;
  std::unique_ptr<ClockTimer> lapseTimer_;
};

}  // namespace quorvel
