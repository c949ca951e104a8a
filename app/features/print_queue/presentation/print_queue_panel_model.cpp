/*
 * Drives the print queue panel from watched inputs: the printing switch and station readiness feed
 * the status, while the queue, print views and settings feed the ticket list. showJobs sorts the
 * orders, builds their rows and stores each row with a copy of its order, then planLapseRebuild
 * sets a timer that runs showJobs again when a print state is due to change by time alone. A
 * tapped ticket becomes a receipt preview built from that stored order and the settings its row
 * was drawn with.
 */
#include "features/print_queue/presentation/print_queue_panel_model.h"

#include "core/format/bidi_isolate.h"
#include "core/platform/clock.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/errors/exceptions.h"
#include "core/format/clock_format.h"
#include "core/format/money_format.h"
#include "core/providers/known.h"
#include "core/sales_domain/breakdown_rows.h"
#include "core/format/money.h"
#include "core/format/text_trim.h"
#include "core/theme/palette.h"
#include "features/printing/services/print_jobs_in_flight.h"
#include "shared/widgets/provider_scope.h"


#include <algorithm>
#include <unordered_map>

namespace quorvel {
namespace {

QString localClock(Instant time) { return formatClock(time.toUtcDateTime().toLocalTime()); }

// The clock texts of one list. The local offset is asked of the time zone at the six-hour marks
// that bound the list's times, each mark once: no zone changes its offset twice within six hours,
// so a stretch whose two marks agree holds no change, and a time in a stretch whose marks differ
// is asked exactly. Each answer can cost a read of the system's zone data.
class LocalClockTexts {
 public:
  // For 13:30 UTC on the epoch's first day, seconds is 48600 and stretch is 2, bounded by the
  // marks at 43200 and 64800. If both have an offset of 3600, the local time is 52200 seconds, or
  // minute 870, shown as 14:30 without asking the zone about this time.
  QString of(Instant time) {
    const std::int64_t seconds = floorDiv(time.millisSinceEpoch(), 1000);
    const std::int64_t stretch = floorDiv(seconds, kStretch);
    const int atStart = offsetAtMark(stretch);
    if (atStart != offsetAtMark(stretch + 1)) return localClock(time);
    const std::int64_t local = seconds + atStart;
    return formatMinutesOfDay(((local / 60) % 1440 + 1440) % 1440);
  }

 private:
  static constexpr std::int64_t kStretch = 6 * 60 * 60;
  // Rounds down for a positive b, also below zero: -1 over 1000 gives -1, where plain division
  // gives 0. Times before the epoch thus fall in the stretch that really holds them.
  static std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
  int offsetAtMark(std::int64_t mark) {
    auto found = offsets_.find(mark);
    if (found == offsets_.end()) found = offsets_.emplace(mark, offsetAt(mark * kStretch)).first;
    return found->second;
  }
  // Read off the local wall time: asking a local time for its offset would consult the zone again.
  static int offsetAt(std::int64_t seconds) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime();
    // The wall time is read as if it were UTC, so a zone one hour ahead comes out 3600 seconds
    // later, and that difference is the offset.
    return int(QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch() - seconds);
  }
  std::unordered_map<std::int64_t, int> offsets_;
};

QString trimmedText(std::string_view text) { return QString::fromStdString(trimText(text)); }

QString placeOf(const OrderModel& order) {
  const QString table = trimmedText(order.tableName);
  // A table name of nothing but white space counts as no table.
  return table.isEmpty() ? QStringLiteral("Takeout") : table;
}

using PreviewPair = std::pair<QString, QString>;

std::unique_ptr<RowList<PreviewPair>> previewPairList(QObject* parent) {
  return std::make_unique<RowList<PreviewPair>>(
      std::vector<RowRole<PreviewPair>>{{"label", [](const PreviewPair& pair) { return QVariant(pair.first); }},
                                        {"value", [](const PreviewPair& pair) { return QVariant(pair.second); }}},
      [](const PreviewPair& pair) { return pair.first; }, parent);
}

// Lines are keyed by item id, so two items with the same title remain separate rows.
std::unique_ptr<RowList<ReceiptPreview::Line>> previewLineList(QObject* parent) {
  using Line = ReceiptPreview::Line;
  return std::make_unique<RowList<Line>>(
      std::vector<RowRole<Line>>{{"title", [](const Line& line) { return QVariant(line.title); }},
                                 {"amount", [](const Line& line) { return QVariant(line.amount); }},
                                 {"options", [](const Line& line) { return QVariant(line.options); }},
                                 {"note", [](const Line& line) { return QVariant(line.note); }}},
      [](const Line& line) { return line.key; }, parent);
}

}  // namespace

PrintQueueStatus printQueueStatus(const AsyncValue<bool>& printingOn, const AsyncValue<bool>& stationReady) {
  // The status pair fails when either fails and loads while either loads.
  const FactState printing = factState(printingOn);
  const FactState station = factState(stationReady);
  if (printing == FactState::failed || station == FactState::failed) return {QStringLiteral("Couldn't load"), QColor::fromRgba(palette::muted)};
  if (printing == FactState::loading || station == FactState::loading) return {QStringLiteral("..."), QColor::fromRgba(palette::muted)};
  // The values are read only here, once both are known. A switched off printer setting wins over a
  // station that isn't ready.
  if (!printingOn.value()) return {QStringLiteral("Off"), QColor::fromRgba(palette::destructive)};
  if (!stationReady.value()) return {QStringLiteral("No Printer"), QColor::fromRgba(palette::warning)};
  return {QStringLiteral("Ready"), QColor::fromRgba(palette::success)};
}

// The result points into the given queue, which must outlive it and stay unmodified while the
// pointers are used.
std::vector<const OrderModel*> newestFirst(const std::vector<OrderModel>& queue) {
  std::vector<std::pair<std::int64_t, const OrderModel*>> keyed;
  keyed.reserve(queue.size());
  // The activity time is taken once per order here rather than again in each comparison of the
  // sort.
  for (const OrderModel& order : queue) keyed.emplace_back(order.printActivityAt().microsSinceEpoch(), &order);
  // The strict comparison makes equal times equivalent, and the stable sort then leaves them in
  // queue order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<const OrderModel*> sorted;
  sorted.reserve(keyed.size());
  for (const auto& entry : keyed) sorted.push_back(entry.second);
  return sorted;
}

// Gives one row per order at the same index, which showJobs relies on when it pairs rows with
// orders. An exception from working out an amount passes to the caller.
std::vector<PrintJobRow> printJobRowsOf(const std::vector<const OrderModel*>& orders, const BusinessSettings& settings,
                                        const TicketPrintViewFn& printView) {
  const QString symbol = QString::fromStdString(settings.currencySymbol);
  std::vector<PrintJobRow> rows;
  rows.reserve(orders.size());
  // One instance serves the whole list, so tickets from the same hours share the offsets already
  // looked up.
  LocalClockTexts clock;
  for (const OrderModel* order : orders) {
    const TicketPrintView view = printView(*order);
    rows.push_back(PrintJobRow{order->id, placeOf(*order), view.label, view.color, clock.of(order->printActivityAt()),
                               formatMoney(order->chargesFor(settings.taxRate).total(), symbol),
                               order->printStatus == OrderPrintStatus::pending});
  }
  return rows;
}

ReceiptPreview receiptPreview(const OrderModel& order, const BusinessSettings& settings) {
  const QString symbol = QString::fromStdString(settings.currencySymbol);
  ReceiptPreview preview;
  // An order without a takeout type is a table order. The same test below picks the table or the
  // customer details.
  if (!order.takeoutType)
    preview.title = QStringLiteral("Receipt");
  else
    preview.title = *order.takeoutType == TakeoutType::delivery ? QStringLiteral("Delivery Receipt")
                                                                 : QStringLiteral("Pickup Receipt");
  // Blank values are left out, so the preview has no label without a value beside it.
  const auto addMeta = [&](const char* label, std::string_view value) {
    const QString text = trimmedText(value);
    if (!text.isEmpty()) preview.meta.emplace_back(QString::fromLatin1(label), text);
  };
  // An order not yet submitted shows its creation time instead. This row is added directly, since
  // there is always a time to show.
  preview.meta.emplace_back(QStringLiteral("Date"),
                            formatDateTime(order.submittedAt.value_or(order.createdAt).toUtcDateTime().toLocalTime()));
  addMeta("Session", order.sessionId);
  if (!order.takeoutType) {
    addMeta("Table", order.tableName);
    addMeta("Location", order.tableLocation);
  } else {
    addMeta("Name", order.customerName.value_or(""));
    addMeta("Phone", order.customerPhone.value_or(""));
    addMeta("Address", order.deliveryAddress.value_or(""));
  }
  for (const OrderItemModel& item : order.items) {
    ReceiptPreview::Line line;
    line.key = QString::fromStdString(item.id);
    // The name is isolated so that right-to-left text in it can't reorder the quantity in front.
    line.title = QString::number(item.quantity) + QStringLiteral("x ") + isolated(QString::fromStdString(item.name));
    // The product is taken in 128 bits so that it can't overflow before checkedPence sees it.
    // Three items at 450 pence give 1350, formatted from 13.50.
    const std::int64_t pence = Money::checkedPence(__int128(item.quantity) *
                                                   OrderItemModel::unitPencePriceFor(item.selectedOptions, item.basePrice));
    line.amount = formatMoney(double(pence) / 100.0, symbol);
    QStringList answers;
    for (const auto& option : item.selectedOptions) answers << QString::fromStdString(option.optionName);
    line.options = answers.join(QStringLiteral(", "));
    const QString note = trimmedText(item.note);
    if (!note.isEmpty()) line.note = QStringLiteral("* ") + note;
    preview.lines.push_back(std::move(line));
  }
  // The breakdown uses the same charges as the ticket's row, so its figures rest on the same tax
  // rate. A row marked negative has its sign turned: 200 pence is formatted from -2.00.
  for (const BreakdownRow& row : breakdownRows(order.chargesFor(settings.taxRate), order.bagCount))
    preview.breakdown.emplace_back(QString::fromStdString(row.label),
                                   formatMoney(double(row.negative ? -row.pence : row.pence) / 100.0, symbol));
  const QString note = trimmedText(order.note);
  if (!note.isEmpty()) preview.note = QStringLiteral("Note: ") + note;
  return preview;
}

std::unique_ptr<RowList<PrintJob>> printJobList(QObject* parent) {
  return std::make_unique<RowList<PrintJob>>(
      std::vector<RowRole<PrintJob>>{
          {"orderId", [](const PrintJob& job) { return QVariant(QString::fromStdString(job.row.orderId)); }},
          {"place", [](const PrintJob& job) { return QVariant(job.row.place); }},
          {"stateLabel", [](const PrintJob& job) { return QVariant(job.row.stateLabel); }},
          {"stateColor", [](const PrintJob& job) { return QVariant(job.row.stateColor); }},
          {"timeText", [](const PrintJob& job) { return QVariant(job.row.timeText); }},
          {"amountText", [](const PrintJob& job) { return QVariant(job.row.amountText); }},
          {"order", [](const PrintJob& job) { return QVariant::fromValue(job.order); }}},
      [](const PrintJob& job) { return QString::fromStdString(job.row.orderId); }, parent);
}

// The lists are declared before the watched inputs and so exist before them, since the inputs'
// reactions write to the lists.
PrintQueuePanelModel::PrintQueuePanelModel(QObject* parent)
    : ScreenModel(parent),
      jobs_(printJobList(this)),
      previewMeta_(previewPairList(this)),
      previewLines_(previewLineList(this)),
      previewBreakdown_(previewPairList(this)) {
  // Replaces the blank default status with one worked out from the current inputs.
  showStatus();
}

PrintQueuePanelModel::~PrintQueuePanelModel() = default;

void PrintQueuePanelModel::showStatus() {
  const PrintQueueStatus next = printQueueStatus(printing_.value(), station_.value());
  // An input can change without changing the pill, for example the station's readiness while
  // printing is off, and then nothing is signalled.
  if (next == status_) return;
  status_ = next;
  Q_EMIT statusChanged();
}

// Runs on a change of queue, settings or print views, and from the lapse timer. Failure is tested
// before loading, so one failed input shows at once even if the other is still on its way.
void PrintQueuePanelModel::showJobs() {
  const auto& queueValue = queue_.value();
  const auto& settingsValue = settings_.value();
  const FactState queue = factState(queueValue);
  const FactState settings = factState(settingsValue);
  if (queue == FactState::failed || settings == FactState::failed) {
    // When both inputs failed, the queue's error is the one shown.
    jobsFact_.setFailed(queue == FactState::failed ? queueValue.error().error : settingsValue.error().error);
    jobs_->replace({});
  } else if (queue == FactState::loading || settings == FactState::loading) {
    jobsFact_.setLoading();
    jobs_->replace({});
  } else {
    const std::vector<const OrderModel*> sorted = newestFirst(queueValue.value());
    std::vector<PrintJobRow> rows;
    try {
      // The rows are built in a local vector first, so an exception leaves no partly filled list
      // behind.
      rows = printJobRowsOf(sorted, settingsValue.value(), printView_.value());
    } catch (...) {
      // An amount beyond money's range: the list shows as failed rather than half drawn.
      jobsFact_.setFailed(std::current_exception());
      jobs_->replace({});
      Q_EMIT jobsChanged();
      return;
    }
    std::vector<PrintJob> jobs;
    jobs.reserve(sorted.size());
    // Each order is copied because sorted only points into the watched queue, which may change
    // while the panel still shows the row.
    for (std::size_t i = 0; i < sorted.size(); ++i) jobs.push_back({std::move(rows[i]), *sorted[i]});
    // Kept so that openPreview works with the same currency and tax rate as the rows on screen.
    shownSettings_ = settingsValue.value();
    jobs_->replace(std::move(jobs));
    // Set after the rows are in place, so whatever reacts to the known state finds them there.
    jobsFact_.setKnown(QVariant(true));
  }
  // Must follow the replacement above, because the plan reads whether any rows are shown.
  planLapseRebuild();
  Q_EMIT jobsChanged();
}

void PrintQueuePanelModel::planLapseRebuild() {
  // The shown tickets are the queue's orders, or none.
  static const std::vector<OrderModel> none;
  const std::vector<OrderModel>* queue = queue_.value().valueOrNull();
  const auto next = printViewsRebuildDelay(jobs_->rows().empty() || !queue ? none : *queue, Clock::current().now(),
                                           staleTimeout_.value(),
                                           process_->part<PrintJobsInFlight>());
  // The old timer is dropped first, so the model holds at most one, and none when no delay comes
  // back.
  lapseTimer_.reset();
  if (!next) return;
  QPointer<PrintQueuePanelModel> self(this);
  lapseTimer_ = Clock::current().startTimer(*next, [self] {
    // The rebuild is queued rather than run here, because showJobs resets lapseTimer_ and would
    // destroy the timer inside its own callback. The guarded pointer covers a panel deleted before
    // the timer fires or before the queued call runs.
    if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->showJobs(); }, Qt::QueuedConnection);
  });
}

// Looks only at the rows shown, so it is false while the list is loading, failed or empty.
bool PrintQueuePanelModel::showCancelAll() const {
  return std::any_of(jobs_->rows().begin(), jobs_->rows().end(), [](const PrintJob& job) { return job.row.pending; });
}

void PrintQueuePanelModel::openPreview(int row) {
  const PrintJob* job = jobs_->at(row);
  // Nothing opens for a row that isn't there or before any list has been drawn with known
  // settings.
  if (!job || !shownSettings_) return;
  showPreview(receiptPreview(job->order, *shownSettings_));
}

// Opens or closes the preview in one path: an empty optional clears all three lists. The signal
// comes last, so readers see the title, the note and the lists of the same ticket.
void PrintQueuePanelModel::showPreview(std::optional<ReceiptPreview> preview) {
  preview_ = std::move(preview);
  previewMeta_->replace(preview_ ? preview_->meta : std::vector<PreviewPair>{});
  previewLines_->replace(preview_ ? preview_->lines : std::vector<ReceiptPreview::Line>{});
  previewBreakdown_->replace(preview_ ? preview_->breakdown : std::vector<PreviewPair>{});
  Q_EMIT previewChanged();
}

void PrintQueuePanelModel::closePreview() {
  // Closing twice does no work and sends no second signal.
  if (!preview_) return;
  showPreview(std::nullopt);
}

void PrintQueuePanelModel::retry() {
  // The list needs both the sales data and the settings, and either may have failed, so both are
  // asked for again. Without a container this does nothing.
  if (ProviderContainer* found = container()) {
    retrySalesFiles(*found);
    found->invalidate(businessSettingsProvider);
  }
}

}  // namespace quorvel
