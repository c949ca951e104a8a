#pragma once

// The decisions behind PrintQueuePanel.qml, the Settings page's compact print queue: the
// status pill, the open day's tickets newest first with their amounts and print state (each
// row's print actions are PrintActionButtons'), whether "Cancel All Pending" shows, and the
// read-only receipt preview of a ticket.

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings.h"
#include "core/data/business/business_settings_provider.h"
#include "core/providers/process_state.h"
#include "core/providers/provider_container.h"
#include "core/sales_domain/order_model.h"
#include "features/print_queue/providers/print_queue_seams.h"
#include "features/shifts/providers/business_today_provider.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class ClockTimer;

struct PrintQueueStatus {
  QString label;
  QColor color;
  bool operator==(const PrintQueueStatus&) const = default;
};

// From this device's printing switch and its print station's readiness.
PrintQueueStatus printQueueStatus(const AsyncValue<bool>& printingOn, const AsyncValue<bool>& stationReady);

struct PrintJobRow {
  std::string orderId;
  QString place;      // the table name, or "Takeout"
  QString stateLabel;
  QColor stateColor;
  QString timeText;   // the clock time of the latest print activity
  QString amountText;
  bool pending = false;
  bool operator==(const PrintJobRow&) const = default;
};

// The queue newest first by print activity (ties keep their order).
std::vector<const OrderModel*> newestFirst(const std::vector<OrderModel>& queue);
// The rows of orders already in the order they show in, each with its amount in the
// restaurant's currency.
std::vector<PrintJobRow> printJobRowsOf(const std::vector<const OrderModel*>& orders, const BusinessSettings& settings,
                                        const TicketPrintViewFn& printView);

// The receipt preview of one ticket, as it was when tapped.
struct ReceiptPreview {
  QString title;  // "Receipt", "Delivery Receipt" or "Pickup Receipt"
  std::vector<std::pair<QString, QString>> meta;  // label, value
  struct Line {
    QString key;     // the order item's id
    QString title;   // "2x Soup"
    QString amount;
    QString options;  // answer names joined by ", "
    QString note;     // "* " + the note
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> lines;
  std::vector<std::pair<QString, QString>> breakdown;  // label, amount
  QString note;  // "Note: " + the order's note
};
ReceiptPreview receiptPreview(const OrderModel& order, const BusinessSettings& settings);

// A ticket's row and the order it shows, which the row's print actions and preview act on.
struct PrintJob {
  PrintJobRow row;
  OrderModel order;
  bool operator==(const PrintJob&) const = default;
};

// The panel's tickets, kept by order id: a ticket whose state or order changes updates its row.
std::unique_ptr<RowList<PrintJob>> printJobList(QObject* parent);

class PrintQueuePanelModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY statusChanged)
  Q_PROPERTY(QColor statusColor READ statusColor NOTIFY statusChanged)
  Q_PROPERTY(quorvel::AsyncFact* jobsFact READ jobsFact CONSTANT)
  Q_PROPERTY(quorvel::AsyncFact* restaurantName READ restaurantName CONSTANT)
  Q_PROPERTY(quorvel::RowListModel* jobs READ jobs CONSTANT)
  Q_PROPERTY(bool showCancelAll READ showCancelAll NOTIFY jobsChanged)
  Q_PROPERTY(bool empty READ empty NOTIFY jobsChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY jobsChanged)
  Q_PROPERTY(QString failedTitle READ failedTitle CONSTANT)
  Q_PROPERTY(bool previewOpen READ previewOpen NOTIFY previewChanged)
  Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY previewChanged)
  Q_PROPERTY(quorvel::RowListModel* previewMeta READ previewMeta CONSTANT)
  Q_PROPERTY(quorvel::RowListModel* previewLines READ previewLines CONSTANT)
  Q_PROPERTY(quorvel::RowListModel* previewBreakdown READ previewBreakdown CONSTANT)
  Q_PROPERTY(QString previewNote READ previewNote NOTIFY previewChanged)

 public:
  explicit PrintQueuePanelModel(QObject* parent = nullptr);
  ~PrintQueuePanelModel() override;


  static QString title() { return QStringLiteral("Print Queue"); }
  QString statusLabel() const { return status_.label; }
  QColor statusColor() const { return status_.color; }
  AsyncFact* jobsFact() { return &jobsFact_; }
  AsyncFact* restaurantName() { return &nameFact_; }
  RowList<PrintJob>* jobs() { return jobs_.get(); }
  bool showCancelAll() const;
  bool empty() const { return jobs_->rows().empty(); }
  QString emptyText() const { return printQueueEmptyText(day_.value().has_value()); }
  static QString failedTitle() { return QStringLiteral("Print jobs can't be shown"); }
  bool previewOpen() const { return preview_.has_value(); }
  QString previewTitle() const { return preview_ ? preview_->title : QString(); }
  // The open preview's rows, empty while none is open: meta and breakdown have roles label and
  // value (keyed by label), the lines title, amount, options and note.
  using PreviewPair = std::pair<QString, QString>;
  RowList<PreviewPair>* previewMeta() const { return previewMeta_.get(); }
  RowList<ReceiptPreview::Line>* previewLines() const { return previewLines_.get(); }
  RowList<PreviewPair>* previewBreakdown() const { return previewBreakdown_.get(); }
  QString previewNote() const { return preview_ ? preview_->note : QString(); }

  Q_INVOKABLE void openPreview(int row);
  Q_INVOKABLE void closePreview();
  // Reopens the sales files and reads the business settings again.
  Q_INVOKABLE void retry();

 Q_SIGNALS:
  void statusChanged();
  void jobsChanged();
  void previewChanged();

 private:
  void showStatus();
  void showJobs();
  void planLapseRebuild();
  void showPreview(std::optional<ReceiptPreview> preview);

  PrintQueueStatus status_;
  AsyncFact jobsFact_;
  AsyncFact nameFact_;
  std::unique_ptr<RowList<PrintJob>> jobs_;
  std::optional<BusinessSettings> shownSettings_;
  std::optional<ReceiptPreview> preview_;
  std::unique_ptr<RowList<PreviewPair>> previewMeta_;
  std::unique_ptr<RowList<ReceiptPreview::Line>> previewLines_;
  std::unique_ptr<RowList<PreviewPair>> previewBreakdown_;
  // Whose tickets in flight count; the container's once followed (unread while the time-out is unknown).
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  std::unique_ptr<ClockTimer> lapseTimer_;  // rebuilds the rows 1 ms after the next claim lapses
  // Read before the inputs below follow: their reactions plan with it.
  ContainerBound processOf_{*this, [this](ProviderContainer& container) { process_ = container.read(processStateProvider); }};
  WatchedOf<decltype(panelPrintingSwitchProvider)> printing_{*this, panelPrintingSwitchProvider, [this] { showStatus(); }};
  WatchedOf<decltype(panelPrintStationReadyProvider)> station_{*this, panelPrintStationReadyProvider,
                                                               [this] { showStatus(); }};
  WatchedOf<decltype(ticketPrintViewProvider)> printView_{*this, ticketPrintViewProvider, [this] { showJobs(); },
                                                          &storedPrintView};
  WatchedOf<decltype(printStaleTimeoutProvider)> staleTimeout_{*this, printStaleTimeoutProvider,
                                                               [this] { planLapseRebuild(); }};
  WatchedOf<decltype(panelPrintQueueProvider)> queue_{*this, panelPrintQueueProvider, [this] { showJobs(); }};
  WatchedOf<decltype(openDayIdProvider)> day_{*this, openDayIdProvider, [this] { Q_EMIT jobsChanged(); }};
  WatchedOf<decltype(currentBusinessNameProvider)> name_{*this, currentBusinessNameProvider, [this] {
    showAsyncValue(nameFact_, name_.value(), [](const std::string& name) { return QString::fromStdString(name); });
  }};
  WatchedOf<decltype(knownBusinessSettingsProvider)> settings_{*this, knownBusinessSettingsProvider,
                                                              [this] { showJobs(); }};
};

}  // namespace quorvel
