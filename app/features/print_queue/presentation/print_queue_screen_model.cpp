/*
 * Turns the watched print providers into what the print queue screen shows: a health line, count
 * tiles and a card per ticket. When the queue, business settings, printing switch, station or
 * stale time-out reports a change, rebuild() recomputes all of it from the current values, plans a
 * timer for the next change that time alone will bring, and emits changed. That signal refreshes
 * the tiles and the notifying properties. The free functions decide text, colours and counts from
 * their arguments, and the model holds the state.
 */
#include "features/print_queue/presentation/print_queue_screen_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/sales_domain/short_order_id.h"
#include "core/format/clock_format.h"
#include "core/format/money_format.h"
#include "core/platform/clock.h"
#include "core/providers/known.h"
#include "core/format/text_trim.h"
#include "core/theme/palette.h"
#include "features/orders/providers/order_providers.h"
#include "features/print_queue/presentation/print_queue_panel_model.h"
#include "features/print_queue/providers/print_queue_seams.h"
#include "features/printing/data/print_station_providers.h"
#include "features/printing/services/print_jobs_in_flight.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

namespace {

QString queueTrimmed(std::string_view text) { return QString::fromStdString(trimText(text)); }

}  // namespace

// The order of the tests decides what the user reads: a failure in either input beats loading, and
// loading beats the switch. With the switch off and the station still loading, the text is the
// loading one. Both values are read only after the first two tests have ruled out a missing one.
PrintQueueHealth printQueueHealth(const AsyncValue<bool>& printingOn, const AsyncValue<PrintStationSettings>& station) {
  const FactState on = factState(printingOn);
  const FactState settings = factState(station);
  if (on == FactState::failed || settings == FactState::failed)
    return {QStringLiteral("Couldn't load the printer settings."), QColor::fromRgba(palette::destructive)};
  if (on == FactState::loading || settings == FactState::loading || printingOn.isLoading() || station.isLoading())
    return {QStringLiteral("Loading printer settings..."), QColor::fromRgba(palette::muted)};
  if (!printingOn.value()) return {QStringLiteral("Printing is turned off on this device."), QColor::fromRgba(palette::destructive)};
  if (station.value().isReady()) return {QStringLiteral("This device is ready to print."), QColor::fromRgba(palette::success)};
  return {QStringLiteral("Printing is on, but no printer is set up on this device."), QColor::fromRgba(palette::warning)};
}

// A job adds to one count at most. Two pending jobs, one printing with an error and one failed
// give pending 2, printing 0, failed 1.
PrintJobCounts countPrintJobs(const std::vector<OrderModel>& jobs) {
  PrintJobCounts counts;
  for (const OrderModel& job : jobs) {
    if (job.printStatus == OrderPrintStatus::pending) ++counts.pending;
    if (job.printStatus == OrderPrintStatus::printing && !job.printError) ++counts.printing;
    if (job.printStatus == OrderPrintStatus::failed) ++counts.failed;
  }
  return counts;
}

// Voiding the order overrides the view's label and colour and adds the notice, but the actions
// still come from the view as they are. Computing the total can throw, and rebuild() relies on
// that reaching it.
PrintJobCard printJobCard(const OrderModel& order, const BusinessSettings& settings, const TicketPrintView& view) {
  PrintJobCard card;
  card.orderId = order.id;
  const bool voided = order.status == OrderStatus::cancelled;
  card.badge = voided ? QStringLiteral("Voided") : view.label;
  card.badgeColor = voided ? QColor::fromRgba(palette::destructive) : view.color;
  // A table name that trims to nothing counts as no table, so the title is never blank.
  const QString table = queueTrimmed(order.tableName);
  card.title = table.isEmpty() ? QStringLiteral("Takeout") : table;
  // Takes the latest step the order has a time for: created 12:00, submitted 12:05 and print
  // requested 12:07 shows 12:07, in local time; without the request it shows 12:05.
  const Instant when = order.printRequestedAt.value_or(order.submittedAt.value_or(order.createdAt));
  card.subtitle = QStringLiteral("Order ") + shortOrderId(order.id) + QStringLiteral(" - ") +
                  formatDateTime(when.toLocalDateTime());
  if (auto summary = order.voidSummary()) card.voidSummary = QString::fromStdString(*summary);
  // Sums quantities, not lines: a line of 2 and a line of 3 give 5.
  std::int64_t items = 0;
  for (const auto& line : order.items) items += line.quantity;
  card.chips.emplace_back(QStringLiteral("Items"), QString::number(items));
  card.chips.emplace_back(QStringLiteral("Total"), formatMoney(order.chargesFor(settings.taxRate).total(),
                                                               QString::fromStdString(settings.currencySymbol)));
  if (order.printStatus == OrderPrintStatus::printed) {
    card.chips.emplace_back(QStringLiteral("Printed"), order.printCompletedByDeviceId == "manual_override"
                                                           ? QStringLiteral("by hand")
                                                           : QStringLiteral("this device"));
  }
  if (order.printError) card.errorText = queueTrimmed(*order.printError);
  if (voided) card.voidedNotice = QStringLiteral("This order was voided. Its ticket can't be printed.");
  card.actions = view.actions;
  return card;
}

// The label doubles as the row key in tiles_, so the labels must stay distinct.
std::vector<PrintJobTile> printJobTiles(const PrintJobCounts& counts) {
  return {{QStringLiteral("Pending"), counts.pending},
          {QStringLiteral("Printing"), counts.printing},
          {QStringLiteral("Failed"), counts.failed}};
}

PrintQueueScreenModel::PrintQueueScreenModel(QObject* parent)
    : ScreenModel(parent),
      cards_(printJobCardList(this)),
      tiles_(std::make_unique<RowList<PrintJobTile>>(
          std::vector<RowRole<PrintJobTile>>{{"label", [](const PrintJobTile& tile) { return QVariant(tile.label); }},
                                             {"value", [](const PrintJobTile& tile) { return QVariant(tile.value); }}},
          [](const PrintJobTile& tile) { return tile.label; }, this)) {
  // Fills in a first state so that the properties have something to show before any rebuild:
  // health from what the providers hold now, jobs as loading, and the tiles at zero.
  health_ = printQueueHealth(printing_.value(), station_.value());
  jobsFact_.setLoading();
  tiles_->replace(printJobTiles(counts_));
  // The counts change only with a rebuild, which ends by telling `changed`.
  connect(this, &PrintQueueScreenModel::changed, this, [this] { tiles_->replace(printJobTiles(counts_)); });
}

// Defined here because the header only forward-declares ClockTimer, and unique_ptr needs the full
// type to delete it.
PrintQueueScreenModel::~PrintQueueScreenModel() = default;

// Jobs are shown only when both the queue and the business settings are known, since the settings
// give a card its tax rate and currency. A failure in either wins over loading in the other.
// Health is worked out first and on its own, so it stays current even when the jobs can't be
// shown.
void PrintQueueScreenModel::rebuild() {
  health_ = printQueueHealth(printing_.value(), station_.value());
  const FactState queue = factState(queue_.value());
  const FactState settings = factState(settings_.value());
  if (queue == FactState::failed || settings == FactState::failed) {
    // When both failed, the queue's error is the one reported.
    jobsFact_.setFailed(queue == FactState::failed ? queue_->error().error : settings_->error().error);
    shownOrders_.clear();
    cards_->replace({});
    counts_ = {};
  } else if (queue == FactState::loading || settings == FactState::loading) {
    jobsFact_.setLoading();
    shownOrders_.clear();
    cards_->replace({});
    counts_ = {};
  } else {
    std::vector<OrderModel> sorted;
    // Copies whole orders out of the pointers, so shownOrders_ owns what planLapseRebuild() reads.
    for (const OrderModel* order : newestFirst(queue_->value())) sorted.push_back(*order);
    // One instant serves the whole pass, so two tickets of the same age can't be judged
    // differently.
    const Instant now = Clock::current().now();
    const PrintJobsInFlight& inFlight = process_->part<PrintJobsInFlight>();
    std::vector<PrintJobCardRow> cards;
    // Cards gather in a local list and reach cards_ only once the last one is built; a throw on
    // the third discards the first two with it.
    try {
      for (const OrderModel& order : sorted) {
        cards.push_back(
            {printJobCard(order, settings_->value(), TicketPrintView::of(order, now, staleTimeout_.value(), inFlight)), order});
      }
    } catch (...) {
      // An amount beyond money's range: the list shows as failed rather than half drawn.
      jobsFact_.setFailed(std::current_exception());
      cards_->replace({});
      shownOrders_.clear();
      Q_EMIT changed();
      return;
    }
    counts_ = countPrintJobs(queue_->value());
    // Each row holds its own copy of the order, so moving the sorted list away leaves the cards
    // whole.
    shownOrders_ = std::move(sorted);
    cards_->replace(std::move(cards));
    // The fact carries only a marker that the jobs are known; the rows themselves travel through
    // cards_.
    jobsFact_.setKnown(QVariant(true));
  }
  // The failed and loading branches come through here too, with shownOrders_ empty, so a timer
  // planned for earlier cards doesn't linger.
  planLapseRebuild();
  Q_EMIT changed();
}

// A ticket's view depends on the clock as well as on the data, and no provider reports time
// passing. This asks how long the shown views stay valid and starts one timer for that moment; its
// rebuild calls this again, which keeps the chain going.
void PrintQueueScreenModel::planLapseRebuild() {
  const auto next = printViewsRebuildDelay(shownOrders_, Clock::current().now(), staleTimeout_.value(),
                                           process_->part<PrintJobsInFlight>());
  // Dropped before the early return, so having nothing to wait for also means having no timer.
  lapseTimer_.reset();
  if (!next) return;
  // The QPointer turns null when the model is destroyed. It is checked when the timer fires and
  // again when the queued call runs, as the model may go away in between.
  QPointer<PrintQueueScreenModel> self(this);
  lapseTimer_ = Clock::current().startTimer(*next, [self] {
    // Rebuilt from the event loop: the rebuild plans the next timer in place of this one.
    if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
  });
}

// Empty while the station isn't known, when it has no printer name, and when the name trims to
// nothing, so the prefix never stands alone.
QString PrintQueueScreenModel::printerLine() const {
  if (factState(station_.value()) != FactState::known || !station_->value().printerName) return {};
  const QString name = queueTrimmed(*station_->value().printerName);
  return name.isEmpty() ? QString() : QStringLiteral("Assigned printer: ") + name;
}

std::unique_ptr<RowList<PrintJobCardRow>> printJobCardList(QObject* parent) {
  using Row = PrintJobCardRow;
  // QML delegates find these roles by name, so a renamed role must be renamed there as well; the
  // C++ compiler won't notice a mismatch.
  return std::make_unique<RowList<Row>>(
      std::vector<RowRole<Row>>{
          {"orderId", [](const Row& r) { return QVariant(QString::fromStdString(r.card.orderId)); }},
          {"badge", [](const Row& r) { return QVariant(r.card.badge); }},
          {"badgeColor", [](const Row& r) { return QVariant(r.card.badgeColor); }},
          {"title", [](const Row& r) { return QVariant(r.card.title); }},
          {"subtitle", [](const Row& r) { return QVariant(r.card.subtitle); }},
          {"voidSummary", [](const Row& r) { return QVariant(r.card.voidSummary); }},
          {"chips",
           [](const Row& r) {
             QStringList chips;
             // Flattens each pair into one string: "Items" and "5" become "Items: 5".
             for (const auto& [label, value] : r.card.chips) chips << (label + QStringLiteral(": ") + value);
             return QVariant(chips);
           }},
          {"errorText", [](const Row& r) { return QVariant(r.card.errorText); }},
          {"voidedNotice", [](const Row& r) { return QVariant(r.card.voidedNotice); }},
          {"order", [](const Row& r) { return QVariant::fromValue(r.order); }}},
      [](const Row& r) { return QString::fromStdString(r.card.orderId); }, parent);
}

// Invalidates the sources behind the jobs list; fresh results come back through the watchers,
// which run rebuild(). The switch and the station, which feed the health line, are left alone.
// Without a container it does nothing.
void PrintQueueScreenModel::retry() {
  if (ProviderContainer* found = container()) {
    found->invalidate(printQueueProvider);
    found->invalidate(businessSettingsProvider);
  }
}

}  // namespace quorvel
