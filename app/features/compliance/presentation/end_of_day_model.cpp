/*
 * Works out what the End of Day screen shows from the open day, training mode, the exported files,
 * the floor, the menu and the settings. compute() handles the records card first, then settles on
 * one mode, and only an open day goes on to computeSummary(). Each part has its own load state, so
 * one can fail while another still shows. The retry methods invalidate the providers behind a part
 * and leave the fields alone; the watches bring the new values back through compute().
 */
#include "features/compliance/presentation/end_of_day_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/error_messages.h"
#include "core/format/business_day_format.h"
#include "core/format/clock_format.h"
#include "core/format/money_format.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/compliance/records/records_export.h"
#include "features/compliance/takings/takings_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "core/format/money.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/tables/providers/floor_providers.h"
#include "shared/widgets/app_notify.h"


#include <set>

namespace quorvel {

namespace {

// Limits both the files listed and the count in the "more" line, so the two stay in agreement.
constexpr std::size_t kNewestShown = 3;

}  // namespace

// The last function given to each list is its row key, so names and labels must be unique within a
// list. The lists are created here once and later only refilled, since their properties are
// CONSTANT.
EndOfDayModel::EndOfDayModel(QObject* parent)
    : ComplianceViewModel(parent),
      topItems_(std::make_unique<RowList<TopItemRow>>(
          std::vector<RowRole<TopItemRow>>{
              {"name", [](const TopItemRow& row) { return QVariant(row.name); }},
              {"sold", [](const TopItemRow& row) { return QVariant(row.sold); }},
              {"amount", [](const TopItemRow& row) { return QVariant(row.amount); }}},
          [](const TopItemRow& row) { return row.name; }, this)),
      snapshot_(std::make_unique<RowList<SnapshotRow>>(
          std::vector<RowRole<SnapshotRow>>{{"label", [](const SnapshotRow& row) { return QVariant(row.label); }},
                                            {"value", [](const SnapshotRow& row) { return QVariant(row.value); }}},
          [](const SnapshotRow& row) { return row.label; }, this)),
      recordFiles_(std::make_unique<RowList<RecordFileRow>>(
          std::vector<RowRole<RecordFileRow>>{{"name", [](const RecordFileRow& row) { return QVariant(row.name); }},
                                              {"detail", [](const RecordFileRow& row) { return QVariant(row.detail); }}},
          [](const RecordFileRow& row) { return row.name; }, this)) {}

EndOfDayModel::~EndOfDayModel() = default;

SalesRecordsLines salesRecordsLines(const ExportedFiles& listing) {
  SalesRecordsLines lines;
  lines.location = listing.location;
  if (listing.isEmpty()) {
    lines.emptyText = QStringLiteral("No sales files yet. Cash Out saves a copy here.");
    return lines;
  }
  // Takes files in listing order without sorting, so the listing must arrive newest first for
  // these to be the newest.
  for (std::size_t i = 0; i < listing.files.size() && i < kNewestShown; ++i) {
    const ExportedFile& file = listing.files[i];
    lines.files.emplace_back(file.name, formatDayAndClock(file.modified.toLocalTime()) + QStringLiteral("  ·  ") +
                                            file.readableSize());
  }
  // Five files give three lines and "+ 2 more in the folder"; exactly three leave moreLine empty.
  // The subtraction is unsigned, and this check keeps it from wrapping.
  if (listing.files.size() > kNewestShown)
    lines.moreLine = QStringLiteral("+ ") + QString::number(listing.files.size() - kNewestShown) +
                     QStringLiteral(" more in the folder");
  return lines;
}

const Provider<AsyncValue<MenuCounts>> menuCountsProvider{
    "menuCountsProvider",
    [](Ref& ref) -> AsyncValue<MenuCounts> {
      // Counting needs both lists: without the categories, each dish would look uncategorized.
      const auto both = bothKnown(ref.watch(menuProvider), ref.watch(menuCategoriesProvider));
      return deriveKnown(both, [](const auto& lists) {
        std::set<std::string> ids;
        for (const auto& category : lists.second) ids.insert(category.id);
        MenuCounts counts;
        counts.dishes = std::int64_t(lists.first.size());
        // A dish counts when its category id matches no existing category, which includes ids of
        // categories that are gone. With categories a and b and dishes in a, b and c, dishes is 3
        // and uncategorized is 1.
        for (const auto& dish : lists.first)
          if (!ids.contains(dish.categoryId)) ++counts.uncategorized;
        return counts;
      });
    },
    ProviderOptions{.autoDispose = true}};

// dayPhrase is used only when notYet is false, and must bring its own preposition, as in "on Mon 5
// Jan".
QString topItemsEmptyText(bool notYet, const QString& dayPhrase) {
  return notYet ? QStringLiteral("No confirmed order items yet today.")
                : QStringLiteral("No confirmed order items ") + dayPhrase + QLatin1Char('.');
}

// Meaningful only while lastCashOutState is 1, as lastDay_ is set together with that state.
QString EndOfDayModel::lastCashOutTitle() const {
  return QStringLiteral("Last cash out · ") + formatBusinessDay(lastDay_);
}

void EndOfDayModel::compute(ProviderContainer& c) {
  // The takings watch depends on another input, the open day, so it is pointed anew on each
  // compute, before any early return.
  const std::string day = c.read(openDayIdProvider).value_or("");
  if (day.empty()) takingsIn_.clear();
  else takingsIn_.watch(dayTakingsProvider(day));
  // Handled ahead of the mode, so the records card stays current whichever branch returns below.
  const auto listing = c.read(exportedFilesProvider);
  switch (factState(listing)) {
    case FactState::loading: recordsState_ = 0; break;
    case FactState::failed: recordsState_ = 2; break;
    case FactState::known:
      recordsState_ = 1;
      records_ = salesRecordsLines(listing.value());
      showRecordFiles();
      break;
  }
  const auto training = c.read(trainingModeProvider);
  // Only a known "on" stops here; while training mode is loading or has failed, the day views
  // show. dayId_ and the summary keep their earlier values in training.
  if (factState(training) == FactState::known && training.value()) {
    mode_ = Training;
    return;
  }
  dayId_ = day;
  if (day.empty()) {
    mode_ = NoDay;
    const auto last = c.read(lastCashedOutDayProvider);
    // 0 stands both for still loading and for no day cashed out yet.
    lastState_ = 0;
    if (factState(last) == FactState::failed) {
      lastState_ = 2;
      lastError_ = friendlyError(last.errorOrNull()->error, QStringLiteral("Couldn't read sales records."));
    } else if (factState(last) == FactState::known && last.value()) {
      lastState_ = 1;
      lastDay_ = QString::fromStdString(*last.value());
    }
    return;
  }
  mode_ = OpenDay;
  computeSummary(c);
}

void EndOfDayModel::computeSummary(ProviderContainer& c) {
  // The wording follows whether cash out is due, not the calendar: before it is due the day is
  // "Today", afterwards it goes by its date, as in "Confirmed on Sat 8 Mar".
  const bool notYet = c.read(businessTodayProvider).cashOut() == CashOutDue::notYet;
  const QString label = notYet ? QStringLiteral("Today") : formatBusinessDay(QString::fromStdString(dayId_));
  const QString phrase = notYet ? QStringLiteral("today") : QStringLiteral("on ") + label;
  dayLabel_ = label;

  const auto takings = c.read(dayTakingsProvider(dayId_));
  const auto settings = c.read(knownBusinessSettingsProvider);
  const auto tables = c.read(floorTablesProvider);
  const auto openTables = c.read(openTablesOnFloorProvider);
  const std::vector<std::pair<FactState, const CaughtError*>> facts = {
      {factState(takings), takings.errorOrNull()}, {factState(settings), settings.errorOrNull()},
      {factState(tables), tables.errorOrNull()}, {factState(openTables), openTables.errorOrNull()}};
  summaryState_ = 1;
  // Failures are looked for before loading, so a failed floor shows its error even while the
  // takings are still loading.
  for (const auto& [state, error] : facts) {
    if (state == FactState::failed) {
      summaryState_ = 2;
      summaryError_ = friendlyError(error ? error->error : nullptr, QStringLiteral("Couldn't read sales records."));
      return;
    }
  }
  for (const auto& [state, error] : facts)
    if (state == FactState::loading) summaryState_ = 0;
  // From here on all four facts are known, which the value() calls below need. Returning earlier
  // leaves the previous figures in their fields.
  if (summaryState_ != 1) return;

  const DayTakings& t = takings.value();
  const QString symbol = QString::fromStdString(settings.value().currencySymbol);
  totalSales_ = formatMoney(t.revenue, symbol);
  orderCount_ = QString::fromStdString(Money::groupThousands(std::int64_t(t.figures.orders.size())));
  ordersSubtitle_ = QStringLiteral("Confirmed ") + phrase;
  averageOrder_ = formatMoney(t.figures.averageTransaction(), symbol);
  openTables_ = QString::fromStdString(Money::groupThousands(openTables.value()));
  std::vector<TopItemRow> top;
  for (const TopItemSummary& item : topSellingItems(t.figures.orders))
    top.push_back({QString::fromStdString(item.name), QString::number(item.quantity) + QStringLiteral(" sold"),
                   formatMoney(item.amount, symbol)});
  // Has to come before the move below, which leaves top unspecified.
  topItemsEmpty_ = top.empty() ? topItemsEmptyText(notYet, phrase) : QString();
  topItems_->replace(std::move(top));

  std::int64_t submitted = 0;
  for (const OrderModel& order : t.figures.orders)
    if (order.status == OrderStatus::submitted) ++submitted;
  std::int64_t reserved = 0;
  for (const TableModel& table : tables.value())
    if (table.status == TableStatus::reserved) ++reserved;
  QString dishes;
  QString uncategorized;
  // The menu is kept out of the facts above, so its failure costs only two snapshot lines, not the
  // whole summary. While it loads, both values are empty.
  const auto menu = c.read(menuCountsProvider);
  if (factState(menu) == FactState::failed) {
    dishes = uncategorized = QStringLiteral("Couldn't load the menu");
  } else if (factState(menu) == FactState::known) {
    dishes = QString::number(menu.value().dishes);
    uncategorized = QString::number(menu.value().uncategorized);
  }
  // Paid orders add dine-in and takeout: 12 and 5 show as "17".
  snapshot_->replace({
      {QStringLiteral("Paid Orders"), QString::number(t.paidDineInOrders + t.paidTakeout)},
      {QStringLiteral("Submitted Orders"), QString::number(submitted)},
      {QStringLiteral("Reserved Tables"), QString::number(reserved)},
      {QStringLiteral("Menu Items"), dishes},
      {QStringLiteral("Uncategorized Items"), uncategorized},
  });
}

void EndOfDayModel::showRecordFiles() {
  std::vector<RecordFileRow> files;
  for (const auto& [name, detail] : records_.files) files.push_back({name, detail});
  recordFiles_->replace(std::move(files));
}

void EndOfDayModel::retryLastCashOut() {
  if (ProviderContainer* c = container()) c->invalidate(lastCashedOutDayProvider);
}

// Renews what computeSummary() can fail on: the floor, the takings and the settings. Without an
// open day there are no takings to retry.
void EndOfDayModel::retrySummary() {
  ProviderContainer* c = container();
  if (!c) return;
  retryFloor(*c);
  if (!dayId_.empty()) retryDayTakings(*c, dayId_);
  c->invalidate(businessSettingsProvider);
}

void EndOfDayModel::retryRecords() {
  if (ProviderContainer* c = container()) c->invalidate(exportedFilesProvider);
}

void EndOfDayModel::exportRecords() {
  ProviderContainer* c = container();
  if (!c) return;
  std::shared_ptr<RecordsSaveController> records = c->read(recordsSaveProvider.notifier());
  // Captures the controller by value, so the work shares its ownership and does not depend on this
  // model staying alive.
  AppNotifier::Work work = [records]() -> QCoro::Task<void> { auto awaited2 = records->exportAll(); co_await std::move(awaited2); };
  AppNotifier::forItem(view()).run(std::move(work), QString::fromUtf8(kExportRecordsFailure),
                                   QString::fromUtf8(kExportRecordsSuccess), /*reported=*/true);
}

}  // namespace quorvel
