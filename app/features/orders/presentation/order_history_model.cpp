/*
 * Drives the order history screen: it settles on a day, watches that day's orders and bills, and
 * turns them into rows, chips and figures. Opening shows the open day, or else the latest recorded
 * day found by an asynchronous lookup; picking or stepping leads to showDay, and recompute
 * rebuilds what is drawn. Lookups and steps carry a number, and an answer whose number is no
 * longer current is dropped. The row model borrows pointers into the watched orders and the sorted
 * paid bills, so it has to be refilled or cleared whenever those change.
 */
#include "features/orders/presentation/order_history_model.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"
#include "core/format/money_format.h"
#include "core/providers/known.h"
#include "core/format/text_trim.h"
#include "features/printing/services/session_bill_printer.h"
#include "features/orders/providers/order_providers.h"
#include "features/printing/data/print_station_providers.h"
#include "features/printing/providers/receipt_layout_provider.h"
#include "features/shifts/models/day_id.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "shared/widgets/app_notify.h"

#include <algorithm>

namespace quorvel {

namespace {

// The day that asks for the latest recorded day: after every "YYYY-MM-DD".
const std::string kAfterEveryDay = "9999";

// Turns an unreadable day id into an invalid QDate, which the picker methods test with isValid
// instead of handling an exception.
QDate historyDateOf(const std::string& day) {
  try {
    return readDayId(day);
  } catch (const ArgumentError&) {
    return {};
  }
}

}  // namespace

// ---- rows ----

int HistoryRowsModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // A set bills_ pointer is what puts the model in bill mode; otherwise it lists orders.
  return bills_ ? int(bills_->size()) : int(orders_.size());
}

// Words a row the first time a role asks for it and keeps the result until the next reset. The row
// must be below rowCount, since the cache has one slot per order. The returned reference points
// into that cache and ends with it.
const HistoryOrderRow& HistoryRowsModel::orderRow(std::size_t row) const {
  std::optional<HistoryOrderRow>& cached = orderRows_[row];
  if (!cached) {
    try {
      cached = historyOrderRow(*orders_[row], currencySymbol_);
    } catch (...) {
      // An amount beyond money's range: the row stays readable, the fault is reported.
      ErrorReporter::report(std::current_exception(), QString(), QStringLiteral("order history row"));
      // Leaving out the amount avoids the step that threw. The result is cached, so the same row
      // is not reported again until a reset.
      cached = historyOrderRow(*orders_[row], currencySymbol_, false);
    }
  }
  return *cached;
}

const HistoryBillRow& HistoryRowsModel::billRow(std::size_t row) const {
  std::optional<HistoryBillRow>& cached = billRows_[row];
  if (!cached) {
    const SessionBillModel& bill = (*bills_)[row];
    try {
      cached = historyBillRow(bill, currencySymbol_);
    } catch (...) {
      ErrorReporter::report(std::current_exception(), QString(), QStringLiteral("order history row"));
      // historyBillRow has no switch to leave out the amount, so a copy with a total of 0 is
      // worded instead. The amount is then cleared, because a formatted zero would read as a real
      // figure.
      SessionBillModel shown = bill;
      shown.total = 0;
      cached = historyBillRow(shown, currencySymbol_);
      cached->amount.clear();
    }
  }
  return *cached;
}

QVariant HistoryRowsModel::data(const QModelIndex& index, int role) const {
  // Also turns away rows that a view still asks for after the list has shrunk.
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const auto row = std::size_t(index.row());
  if (bills_) {
    const SessionBillModel& bill = (*bills_)[row];
    switch (role) {
      case KindRole: return QStringLiteral("bill");
      case RowIdRole: return QString::fromStdString(bill.id);
      case TitleRole: return billRow(row).title;
      case SummaryRole: return billRow(row).subtitle;
      case AmountRole: return billRow(row).amount;
      case BusyRole: return busy(bill.id);
      // A bill answers the roles that only orders fill with empty values of the same type.
      case TypeRole:
      case CustomerRole:
      case BadgeRole: return QString();
      case TypeColorRole:
      case BadgeColorRole: return QColor();
      case OrderRole: return QVariant();
      default: return {};
    }
  }
  const OrderModel& order = *orders_[row];
  switch (role) {
    case KindRole: return QStringLiteral("order");
    case RowIdRole: return QString::fromStdString(order.id);
    case TypeRole: return orderRow(row).type;
    case TypeColorRole: return orderRow(row).typeColor;
    case TitleRole: return orderRow(row).title;
    case CustomerRole: return orderRow(row).customer;
    case SummaryRole: return orderRow(row).summary;
    case AmountRole: return orderRow(row).amount;
    case BadgeRole: return orderRow(row).badge;
    case BadgeColorRole: return orderRow(row).badgeColor;
    case OrderRole: return QVariant::fromValue(order);
    case BusyRole: return false;
    default: return {};
  }
}

QHash<int, QByteArray> HistoryRowsModel::roleNames() const {
  return {{KindRole, "kind"},         {RowIdRole, "rowId"},       {TypeRole, "type"},
          {TypeColorRole, "typeColor"}, {TitleRole, "title"},     {CustomerRole, "customer"},
          {SummaryRole, "summary"},   {AmountRole, "amount"},     {BadgeRole, "badge"},
          {BadgeColorRole, "badgeColor"}, {OrderRole, "order"},   {BusyRole, "busy"}};
}

// The pointers are borrowed: the orders must stay in place until the next showOrders, showBills or
// clear. The cache is sized after the move, from orders_, because the parameter has been emptied
// by then.
void HistoryRowsModel::showOrders(std::vector<const OrderModel*> orders, QString currencySymbol) {
  beginResetModel();
  bills_ = nullptr;
  billRows_.clear();
  orders_ = std::move(orders);
  currencySymbol_ = std::move(currencySymbol);
  orderRows_.assign(orders_.size(), std::nullopt);
  endResetModel();
}

// Keeps the pointer itself, so bills must not be null and must outlive its time on show. A change
// to that vector needs another call, or the cached rows no longer match it.
void HistoryRowsModel::showBills(const std::vector<SessionBillModel>* bills, QString currencySymbol) {
  beginResetModel();
  orders_.clear();
  orderRows_.clear();
  bills_ = bills;
  currencySymbol_ = std::move(currencySymbol);
  billRows_.assign(bills_->size(), std::nullopt);
  endResetModel();
}

void HistoryRowsModel::clear() {
  beginResetModel();
  orders_.clear();
  orderRows_.clear();
  bills_ = nullptr;
  billRows_.clear();
  endResetModel();
}

// Busy ids are kept apart from the rows, and neither showOrders, showBills nor clear touches them.
// A bill still printing is therefore busy again when its row comes back after a change of filter
// or day.
void HistoryRowsModel::setBusy(const std::string& billId, bool busy) {
  const bool changed = busy ? busy_.insert(billId).second : busy_.erase(billId) > 0;
  // While orders are listed only the set changes; the row reads it once bills are shown.
  if (!changed || !bills_) return;
  for (std::size_t row = 0; row < bills_->size(); ++row) {
    if ((*bills_)[row].id != billId) continue;
    const QModelIndex at = index(int(row));
    Q_EMIT dataChanged(at, at, {BusyRole});
  }
}

// ---- the screen ----

OrderHistoryModel::OrderHistoryModel(QObject* parent)
    : ScreenModel(parent),
      chips_(std::make_unique<RowList<HistoryChip>>(
          std::vector<RowRole<HistoryChip>>{
              {"key", [](const HistoryChip& chip) { return QVariant(chip.key); }},
              {"label",
               [](const HistoryChip& chip) {
                 return QVariant(chip.label + QStringLiteral(" (") + QString::number(chip.count) + QStringLiteral(")"));
               }},
              {"selected", [](const HistoryChip& chip) { return QVariant(chip.selected); }}},
          [](const HistoryChip& chip) { return chip.key; }, this)),
      summary_(std::make_unique<RowList<HistorySummaryFigure>>(
          std::vector<RowRole<HistorySummaryFigure>>{
              {"value", [](const HistorySummaryFigure& figure) { return QVariant(figure.value); }},
              {"label", [](const HistorySummaryFigure& figure) { return QVariant(figure.label); }},
              {"success", [](const HistorySummaryFigure& figure) { return QVariant(figure.success); }}},
          [](const HistorySummaryFigure& figure) { return figure.label; }, this)) {
  // Nothing has been read yet, so both facts start as loading.
  lookupFact_.setLoading();
  listFact_.setLoading();
  // The figures follow every recompute, which ends by telling `changed`.
  connect(this, &OrderHistoryModel::changed, this, [this] {
    if (!showSummary()) {
      summary_->replace({});
      return;
    }
    // The order count is the whole day's, not the filtered rows'. Only the paid figure is marked
    // for the paid colour.
    summary_->replace({{revenueText_, QStringLiteral("total"), false},
                       {QString::number(dayOrders().size()), QStringLiteral("orders"), false},
                       {QString::number(paidOrders_), QStringLiteral("paid"), true}});
  });
}

OrderHistoryModel::~OrderHistoryModel() = default;

void OrderHistoryModel::setReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  // Has to follow the assignment, as it reads readOnly_ to decide between watching and letting go.
  keepReprintFactsWarm();
  Q_EMIT changed();
}

// Puts the screen back to where no day is chosen and no repository is known. It does not emit
// changed itself.
void OrderHistoryModel::startAgain() {
  warmStations_.clear();
  warmLayout_.clear();
  warmName_.clear();
  dayOrdersIn_.clear();
  dayBillsIn_.clear();
  today_.reset();
  calendar_.reset();
  repository_ = AsyncValue<SalesRepositoryRef>::loading();
  lookupWaiting_ = false;
  shownDay_.reset();
  filter_ = history_filter::all;
  // Counted up rather than set to 0, so a task still running can't match again: a lookup numbered
  // 3 finds 4 and drops its answer.
  ++lookupCounter_;
  ++stepCounter_;
  hasData_ = false;
  dayOrders_ = nullptr;
  rows_.clear();
}

void OrderHistoryModel::takeToday() {
  const std::optional<std::string>& today = todayIn_->openDayId;
  // An unchanged open day stops here, which spares the list a needless rebuild.
  if (today_ == today) return;
  today_ = today;
  // While no day is shown, an opening day becomes the shown day.
  if (!shownDay_ && today_) showDay(*today_);
  else recompute();
}

void OrderHistoryModel::opened() {
  keepReprintFactsWarm();
  // A day already on show stays when the screen opens again.
  if (!shownDay_) {
    if (today_) showDay(*today_);
    else startLookup();
  }
  Q_EMIT changed();
}

// The reprint reads these at once, so they are kept loaded wherever a reprint can happen.
void OrderHistoryModel::keepReprintFactsWarm() {
  if (!opened_.attached() || readOnly_) {
    warmStations_.clear();
    warmLayout_.clear();
    warmName_.clear();
    return;
  }
  warmStations_.watch(printStationSettingsProvider);
  warmLayout_.watch(receiptLayoutProvider);
  warmName_.watch(currentBusinessNameProvider);
}

// Starts a new search for the latest recorded day and makes any earlier one stale. While the
// repository is loading the search only waits, marked by lookupWaiting_. A failed repository does
// not wait, so the failure is met inside runLookup, where it can become the fact's error.
void OrderHistoryModel::startLookup() {
  ++lookupCounter_;
  if (lookupFact_.state() != AsyncFact::Loading) lookupFact_.setLoading();
  lookupWaiting_ = true;
  if (factState(repository_) != FactState::loading) launchLookup();
}

void OrderHistoryModel::launchLookup() {
  lookupWaiting_ = false;
  // Only finished tasks are dropped, so the list doesn't grow with every search and running ones
  // stay held.
  std::erase_if(running_, [](const QCoro::Task<void>& task) { return task.isReady(); });
  running_.push_back(runLookup(QPointer<OrderHistoryModel>(this), lookupCounter_, repository_));
}

// Works from copies and a QPointer, because the screen can be destroyed or moved on while the
// answer is awaited. Members are reached only through self, after it has been checked.
QCoro::Task<void> OrderHistoryModel::runLookup(QPointer<OrderHistoryModel> self, int number,
                                               AsyncValue<SalesRepositoryRef> repository) {
  try {
    const SalesRepositoryRef sales = requireSalesRepository(repository);
    auto asked = sales->recordedDayBefore(kAfterEveryDay);
    const std::optional<std::string> latest = co_await asked;
    if (!self || number != self->lookupCounter_) co_return;
    // An empty value means the search succeeded and found no recorded day, which differs from a
    // failed search.
    self->lookupFact_.setKnown(latest ? QVariant(QString::fromStdString(*latest)) : QVariant());
    // The open day may have arrived during the wait; a day already shown is then left alone.
    if (!self->shownDay_ && latest) self->showDay(*latest);
    else Q_EMIT self->changed();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    ErrorReporter::reportUnexpected(error, QString(), QStringLiteral("order history latest day"), false);
    if (!self || number != self->lookupCounter_) co_return;
    self->lookupFact_.setFailed(error);
    Q_EMIT self->changed();
  }
}

void OrderHistoryModel::retryLookup() { startLookup(); }

// Every change of day comes through here, and each starts again with the "all" filter. dayOrders_
// is dropped before the watches are cleared, because it points into the value they hold.
void OrderHistoryModel::showDay(const std::string& day) {
  shownDay_ = day;
  filter_ = history_filter::all;
  ++stepCounter_;  // a step still running was asked from another day
  dayOrders_ = nullptr;
  // Both let go of the day before first, so neither first state is shown with the other's old day.
  dayOrdersIn_.clear();
  dayBillsIn_.clear();
  dayOrdersIn_.watch(historyOrdersProvider(day));
  dayBillsIn_.watch(historyBillsProvider(day));
  recompute();
}

// Derives everything the screen draws from the watched orders, bills and settings, and ends each
// path with changed. The list's fact and the drawn rows are decided apart: during a reload the
// fact can say loading while held values still fill the rows.
void OrderHistoryModel::recompute() {
  if (!shownDay_) {
    Q_EMIT changed();
    return;
  }
  const FactState orders = factState(dayOrdersIn_.value());
  const FactState bills = factState(dayBillsIn_.value());
  const FactState settings = factState(settings_.value());
  // A failure outranks loading: with the orders still loading and the bills failed, the list shows
  // as failed. If several fail, the orders' error comes first, then the bills', then the
  // settings'.
  if (orders == FactState::failed) listFact_.setFailed(dayOrdersIn_->error().error);
  else if (bills == FactState::failed) listFact_.setFailed(dayBillsIn_->error().error);
  else if (settings == FactState::failed) listFact_.setFailed(settings_->error().error);
  else if (orders == FactState::loading || bills == FactState::loading || settings == FactState::loading)
    listFact_.setLoading();
  else listFact_.setKnown(QVariant(true));

  // The figures follow any held value, also while the data reloads.
  if (!dayOrdersIn_->hasValue() || !dayBillsIn_->hasValue() || !settings_->hasValue()) {
    hasData_ = false;
    dayOrders_ = nullptr;
    paidBills_.clear();
    chips_->replace({});
    rows_.clear();
    Q_EMIT changed();
    return;
  }
  try {
    // Deriving the figures and formatting the revenue stay inside the try, so an exception from
    // either clears the list instead of leaving new figures beside old rows.
    const ShiftFigures figures = deriveShiftFigures(dayBillsIn_->value(), dayOrdersIn_->value(), *shownDay_);
    currencySymbol_ = QString::fromStdString(settings_->value().currencySymbol);
    revenueText_ = formatMoney(figures.revenue, currencySymbol_);
    paidBills_ = newestClosedFirst(figures.paidBills);
  } catch (...) {
    // An amount beyond money's range: the list shows as failed rather than half drawn.
    listFact_.setFailed(std::current_exception());
    hasData_ = false;
    dayOrders_ = nullptr;
    paidBills_.clear();
    chips_->replace({});
    rows_.clear();
    Q_EMIT changed();
    return;
  }
  hasData_ = true;
  dayOrders_ = &dayOrdersIn_->value();
  const std::vector<OrderModel>& dayOrders = *dayOrders_;
  paidOrders_ = int(std::count_if(dayOrders.begin(), dayOrders.end(),
                                  [](const OrderModel& order) { return order.status == OrderStatus::paid; }));
  // Both sides are optional, and shownDay_ holds a value here, so with no open day the comparison
  // is false and the note doesn't speak of today.
  emptyNote_ = historyEmptyNote(dayOrders, filter_, shownDay_ == today_);
  // Each branch resets the rows, which is needed on every pass: they may still point into the
  // previous orders, and paidBills_ has just been given new contents at the same address.
  if (!emptyNote_.isEmpty() || dayOrders.empty()) rows_.clear();
  else if (filter_ == history_filter::bills) rows_.showBills(&paidBills_, currencySymbol_);
  else rows_.showOrders(historyFiltered(dayOrders, filter_), currencySymbol_);
  chips_->replace(showSummary() ? historyChips(dayOrders, int(paidBills_.size()), filter_) : std::vector<HistoryChip>{});
  Q_EMIT changed();
}

// Gives a shared empty list while no data is held, so callers can loop or count without a null
// test.
const std::vector<OrderModel>& OrderHistoryModel::dayOrders() const {
  static const std::vector<OrderModel> none;
  return dayOrders_ ? *dayOrders_ : none;
}

QString OrderHistoryModel::dateLabel() const { return historyDateLabel(shownDay_, today_); }

// An empty answer also tells reprint that it can print without asking first.
QString OrderHistoryModel::olderDayLabel() const {
  if (!shownDay_) return {};
  try {
    return historyOlderDayLabel(*shownDay_, today_, calendar_);
  } catch (const ArgumentError&) {
    // A day id that is not a date is older than anything the calendar knows.
    return historyDateLabel(shownDay_, today_);
  }
}

void OrderHistoryModel::setFilter(const QString& filter) {
  static const QStringList known{history_filter::all, history_filter::dineIn, history_filter::pickup,
                                 history_filter::delivery, history_filter::bills};
  // Unknown names are ignored, and choosing the current filter again does not rebuild the rows.
  if (!known.contains(filter) || filter == filter_) return;
  filter_ = filter;
  recompute();
}

// The open day is the latest that can be picked; without one, the shown day is. The date is
// invalid when that id can't be read.
QDate OrderHistoryModel::pickerLastDate() const {
  if (today_) return historyDateOf(*today_);
  return shownDay_ ? historyDateOf(*shownDay_) : QDate();
}

QDate OrderHistoryModel::pickerInitialDate() const {
  if (!shownDay_) return {};
  const QDate shown = historyDateOf(*shownDay_);
  const QDate last = pickerLastDate();
  // The picker never starts past its own last date: with 2024-05-14 open and 2024-05-16 shown, it
  // starts on the 14th.
  return last.isValid() && shown.isValid() && shown > last ? last : shown;
}

void OrderHistoryModel::pickDate(const QDate& date) {
  if (!shownDay_ || !date.isValid()) return;
  const QDate last = pickerLastDate();
  // Checked again here whatever the picker allowed. An invalid last date lifts the upper limit and
  // leaves only the first date as a bound.
  if (date < pickerFirstDate() || (last.isValid() && date > last)) return;
  showDay(dayIdOf(date));
}

void OrderHistoryModel::previousDay() { step(false); }

void OrderHistoryModel::nextDay() {
  if (!canGoNext()) return;
  step(true);
}

// Asks for the neighbouring day from the day shown now. Two quick presses on "previous" from
// 2024-05-14 both ask from the 14th, and only the second answer counts, so the screen moves one
// day and not two.
void OrderHistoryModel::step(bool forward) {
  if (!shownDay_) return;
  std::erase_if(running_, [](const QCoro::Task<void>& task) { return task.isReady(); });
  running_.push_back(runStep(QPointer<OrderHistoryModel>(this), ++stepCounter_, forward, *shownDay_, today_,
                             calendar_, repository_));
}

// Combines the calendar's neighbouring service day with the nearest day that has records. Without
// a calendar the recorded day decides, together with the open day when going forward. All inputs
// are copies taken when the step was asked.
QCoro::Task<void> OrderHistoryModel::runStep(QPointer<OrderHistoryModel> self, int number, bool forward,
                                             std::string shown, std::optional<std::string> today,
                                             std::optional<BusinessCalendar> calendar,
                                             AsyncValue<SalesRepositoryRef> repository) {
  try {
    const SalesRepositoryRef sales = requireSalesRepository(repository);
    std::optional<std::string> next;
    if (forward) {
      std::optional<std::string> service;
      if (calendar) service = calendar->serviceDayAfter(shown);
      auto asked = sales->recordedDayAfter(shown);
      const std::optional<std::string> recorded = co_await asked;
      next = historyNextDay(shown, service, recorded, today);
    } else {
      std::optional<std::string> service;
      if (calendar) service = calendar->serviceDayBefore(shown);
      auto asked = sales->recordedDayBefore(shown);
      const std::optional<std::string> recorded = co_await asked;
      next = historyPreviousDay(service, recorded);
    }
    // A later step, a picked date or another screen has moved on since this one was asked.
    if (!self || number != self->stepCounter_ || self->shownDay_ != shown) co_return;
    // No neighbour, or the same day again, leaves the screen as it is; calling showDay would reset
    // the filter and start the watches over.
    if (!next || *next == shown) co_return;
    self->showDay(*next);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    ErrorReporter::reportUnexpected(error, QString(), QStringLiteral("order history step"));
    if (self) showAppError(viewOf(self), friendlyError(error, QString::fromLatin1(kStepFailedText)));
  }
}

// Orders, bills or settings can each fail the list, so a provider for each is invalidated. Without
// a container or a shown day there is nothing to read again.
void OrderHistoryModel::retryList() {
  ProviderContainer* found = container();
  if (!found || !shownDay_) return;
  found->invalidate(historyOrdersProvider(*shownDay_));
  found->invalidate(historyBillsProvider(*shownDay_));
  found->invalidate(businessSettingsProvider);
}

// Looks in the day's paid bills whatever filter is chosen, so a bill counts as shown even while
// the rows list orders.
bool OrderHistoryModel::billShown(const std::string& billId) const {
  return std::any_of(paidBills_.begin(), paidBills_.end(),
                     [&billId](const SessionBillModel& bill) { return bill.id == billId; });
}

// Prints at once for a recent day. For an older one it only emits the question, and nothing is
// printed until confirmReprint is called with the same bill id.
void OrderHistoryModel::reprint(const QString& billId) {
  if (readOnly_ || !billShown(billId.toStdString()) || rows_.busy(billId.toStdString())) return;
  const QString older = olderDayLabel();
  if (older.isEmpty()) {
    confirmReprint(billId);
    return;
  }
  const ReprintQuestion question = reprintQuestion(older);
  Q_EMIT reprintQuestionAsked(billId, question.title, question.message, question.confirmLabel, question.cancelLabel,
                              question.icon);
}

void OrderHistoryModel::confirmReprint(const QString& billId) {
  const std::string id = billId.toStdString();
  // Tested again because time passes while the question is open: the screen may have become
  // read-only, or the bill may be printing or gone from the day.
  if (readOnly_ || rows_.busy(id)) return;
  const auto bill = std::find_if(paidBills_.begin(), paidBills_.end(),
                                 [&id](const SessionBillModel& shown) { return shown.id == id; });
  if (bill == paidBills_.end()) return;
  // Set before the task is created, because a QCoro task starts running at the call and clears the
  // flag itself when it ends. It also makes a second press on the same bill do nothing.
  rows_.setBusy(id, true);
  std::erase_if(running_, [](const QCoro::Task<void>& task) { return task.isReady(); });
  // The bill is passed as a copy, since recompute can replace paidBills_ while the print runs.
  running_.push_back(runReprint(QPointer<OrderHistoryModel>(this), *bill));
}

// Gathers what a print needs and hands it to the printer. The outcome goes back through the shared
// flag, because the notifier only tells runReprint whether the work ran.
QCoro::Task<void> OrderHistoryModel::reprintWork(QPointer<OrderHistoryModel> self, SessionBillModel bill,
                                                 std::shared_ptr<bool> printed) {
  ProviderContainer* found = self ? self->container() : nullptr;
  if (!found) throw StateError("the order history has gone");
  // Read without waiting, which is why keepReprintFactsWarm keeps the station, the layout and the
  // name watched. The container is not used again after the wait below.
  const PrintStationSettings station = requireKnown(found->read(printStationSettingsProvider));
  const ReceiptLayoutSettings layout = requireKnown(found->read(receiptLayoutProvider));
  const std::string businessName = requireBusinessName(found->read(currentBusinessNameProvider));
  const SalesRepositoryRef sales = requireSalesRepository(found->read(salesRepositoryProvider));
  const SessionBillPrinter print = found->read(sessionBillPrinterProvider);
  auto printing = print(std::move(bill), businessName, layout, station, sales->isTraining(), 1);
  *printed = co_await printing;
}

QCoro::Task<void> OrderHistoryModel::runReprint(QPointer<OrderHistoryModel> self, SessionBillModel bill) {
  const std::string billId = bill.id;
  auto printed = std::make_shared<bool>(false);
  const AppNotifier notifier = AppNotifier::forItem(viewOf(self));
  AppNotifier::Work work = [self, bill, printed]() { return reprintWork(self, bill, printed); };
  const bool ran = co_await notifier.run(std::move(work), QString::fromLatin1(kReprintFailedText));
  if (!self) co_return;
  // Comes before the checks on the outcome, so a failed print also frees its row.
  self->rows_.setBusy(billId, false);
  // A failed run adds no second message here, as its text was already given to the notifier. If
  // the screen has moved to a day without this bill, the outcome isn't announced either.
  if (!ran || !self->billShown(billId)) co_return;
  if (*printed) showAppSuccess(viewOf(self), QString::fromLatin1(kBillSentText));
  else showAppError(viewOf(self), QString::fromUtf8(kNoPrinterText));
}

// Only an order of the day on show can be opened. The signal carries the order and day ids, not
// the order itself, plus a title that falls back to "Takeout" when the table name is blank.
void OrderHistoryModel::openDetails(const QString& orderId) {
  if (!shownDay_) return;
  const std::string id = orderId.toStdString();
  const std::vector<OrderModel>& shown = dayOrders();
  const auto order = std::find_if(shown.begin(), shown.end(),
                                  [&id](const OrderModel& shown) { return shown.id == id; });
  if (order == shown.end()) return;
  const QString table = QString::fromStdString(trimText(order->tableName));
  Q_EMIT detailsRequested(orderId, QString::fromStdString(*shownDay_),
                          table.isEmpty() ? QStringLiteral("Takeout") : table);
}

}  // namespace quorvel
