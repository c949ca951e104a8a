/*
 * Drives the table dialog from watched providers: a change of input runs refresh, which recomputes
 * the facts, the order rows, the actions and the texts, and signals what differs from last time.
 * Button presses and the automatic start lead into static coroutines that ask their questions
 * through asks_, run one job under job_ and end by closing the dialog or setting the error line.
 * Those coroutines hold the model by QPointer and test it and open_ again after a wait, since the
 * dialog can close or be destroyed meanwhile. Once open_ is false it stays false, and further
 * presses and closes do nothing.
 */
#include "features/table_service/presentation/table_details_model.h"

#include "core/format/bidi_isolate.h"
#include "core/data/business/business_settings_provider.h"
#include "core/errors/error_messages.h"
#include "core/errors/exceptions.h"
#include "core/format/clock_format.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "core/format/money.h"
#include "shared/widgets/void_feedback.h"
#include "features/orders/providers/order_providers.h"
#include "features/auth/services/sales_permissions.h"
#include "features/orders/services/session_bill_service.h"
#include "features/tables/models/table_details.h"
#include "features/tables/models/table_names.h"
#include "features/table_service/presentation/payment_ready.h"
#include "features/table_service/presentation/void_all.h"
#include "shared/widgets/payment_controls.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_member_provider.h"
#include "features/tables/providers/table_session_provider.h"

#include <QQuickWindow>
#include <QTimer>

namespace quorvel {

namespace {

// The submission time when there is one, otherwise the creation time, shown in the local time
// zone.
QString orderTime(const OrderModel& order) {
  return formatClock((order.submittedAt ? *order.submittedAt : order.createdAt).toLocalDateTime());
}

}  // namespace

// Gives one row per order, in the order received. voidOrderAt depends on this: row 2 of the list
// must be element 2 of shownOrders_, so filtering or sorting here would void the wrong order.
std::vector<TableOrderRow> tableOrderRows(const std::vector<OrderModel>& orders,
                                          const std::optional<QString>& currencySymbol) {
  std::vector<TableOrderRow> rows;
  rows.reserve(orders.size());
  for (const OrderModel& order : orders) {
    TableOrderRow row;
    row.voided = order.status == OrderStatus::cancelled;
    row.header = TableServiceTexts::orderHeader(row.voided, orderTime(order));
    row.total = order.total();
    QStringList lines;
    // The name is isolated so that a right-to-left item name cannot pull the quantity or the comma
    // out of place.
    for (const auto& item : order.items)
      lines << QString::number(item.quantity) + QStringLiteral("x ") + isolated(QString::fromStdString(item.name));
    row.lines = lines.join(QStringLiteral(", "));
    // A note of spaces alone trims to empty and leaves row.note empty.
    const QString note = QString::fromStdString(order.note).trimmed();
    if (!note.isEmpty()) row.note = TableServiceTexts::orderNote(note);
    row.canVoid = order.status == OrderStatus::submitted;
    // The question is worded for this single order. Rows that cannot be voided keep the three void
    // texts empty.
    if (row.canVoid) {
      const RiskQuestion question = voidOrdersCheck({order}, currencySymbol);
      row.voidTitle = question.title;
      row.voidMessage = question.message;
      row.voidConfirm = question.confirmLabel;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void TableOrderListModel::replace(std::vector<TableOrderRow> rows) {
  // refresh calls this on each input change, mostly with equal rows. A reset makes attached views
  // rebuild their delegates, so it is kept for real differences.
  if (rows == rows_) return;
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int TableOrderListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TableOrderListModel::data(const QModelIndex& index, int role) const {
  // An index outside the rows gives an invalid QVariant, as an unknown role does below.
  if (!index.isValid() || index.row() < 0 || index.row() >= int(rows_.size())) return {};
  const TableOrderRow& row = rows_[std::size_t(index.row())];
  switch (role) {
    case HeaderRole: return row.header;
    case TotalRole: return row.total;
    case LinesRole: return row.lines;
    case NoteRole: return row.note;
    case VoidedRole: return row.voided;
    case CanVoidRole: return row.canVoid;
    case VoidTitleRole: return row.voidTitle;
    case VoidMessageRole: return row.voidMessage;
    case VoidConfirmRole: return row.voidConfirm;
    default: return {};
  }
}

QHash<int, QByteArray> TableOrderListModel::roleNames() const {
  // These names are what QML delegates bind to, so renaming one means changing the QML as well.
  return {{HeaderRole, "header"},       {TotalRole, "total"},         {LinesRole, "lines"},
          {NoteRole, "note"},           {VoidedRole, "voided"},       {CanVoidRole, "canVoid"},
          {VoidTitleRole, "voidTitle"}, {VoidMessageRole, "voidMessage"}, {VoidConfirmRole, "voidConfirm"}};
}

TableDetailsModel::TableDetailsModel(QObject* parent) : ScreenModel(parent) {}

TableDetailsModel::~TableDetailsModel() = default;

void TableDetailsModel::setTableId(const QString& id) {
  if (id.toStdString() == tableId_) return;
  tableId_ = id.toStdString();
  Q_EMIT inputsChanged();
  pickInputs();
}

void TableDetailsModel::setAutoStartPayment(bool value) {
  if (value == autoStart_) return;
  autoStart_ = value;
  Q_EMIT inputsChanged();
  pickInputs();
}

// Runs again when the table id or the automatic start changes. After the dialog has closed it does
// nothing, so a late property write cannot start new watches.
void TableDetailsModel::pickInputs() {
  if (!open_) return;
  tableIn_.watch(tableByIdProvider(tableId_));
  visitIn_.watch(activeSessionForTableProvider(tableId_));
  // Tested a second time because a watch that calls back at once reaches refresh, whose signals
  // may lead a handler to close the dialog. Closing clears readyIn_, and going on would set it
  // again.
  if (!open_) return;
  // Readiness matters only until the automatic start has been used; autoStarted_ keeps it to one
  // start per model, even if the table id changes later.
  if (autoStart_ && !autoStarted_) readyIn_.watch(paymentReadyProvider(tableId_));
  else readyIn_.clear();
}

// Empty both when the table has no visit and when the visit is not known yet; callers that must
// tell these apart look at visitIn_ itself.
std::optional<std::string> TableDetailsModel::visitId() const {
  if (visitIn_->hasValue() && visitIn_->value()) return visitIn_->value()->id;
  return std::nullopt;
}

// Called before refresh when the visit changes, so that refresh reads the orders of the new visit.
// With no visit both inputs are cleared, or the previous visit's orders would stay on show.
void TableDetailsModel::followVisit() {
  const std::optional<std::string> id = visitId();
  if (!id) {
    visitOrdersIn_.clear();
    billableIn_.clear();
    return;
  }
  visitOrdersIn_.watch(ordersBySessionProvider(*id));
  billableIn_.watch(billableOrdersBySessionProvider(*id));
}

const AsyncValue<std::vector<OrderModel>>& TableDetailsModel::visitOrders() const {
  // Static because a reference is returned. It is a known, empty list, so a table without a visit
  // shows zero orders rather than loading for ever.
  static const auto none = AsyncValue<std::vector<OrderModel>>::data({});
  return visitOrdersIn_.provider() ? visitOrdersIn_.value() : none;
}

const AsyncValue<std::vector<OrderModel>>& TableDetailsModel::billable() const {
  static const auto none = AsyncValue<std::vector<OrderModel>>::data({});
  return billableIn_.provider() ? billableIn_.value() : none;
}

// The table, the rooms and the visit count as one fact, so the dialog shows the table only when
// all three are known. The orders, settings and member have no part in it and may still be loading
// under Shown.
int TableDetailsModel::view() const {
  const auto combined = bothKnown(bothKnown(tableIn_.value(), roomsIn_.value()), visitIn_.value());
  switch (factState(combined)) {
    case FactState::failed: return Failed;
    case FactState::loading: return Loading;
    case FactState::known: break;
  }
  // Known but empty means the table does not exist, which is Gone rather than Failed.
  return tableIn_->value() ? Shown : Gone;
}

// Recomputes what is shown from the current inputs; it is cheap to repeat, since the list, the
// actions and the signals are each compared with their last state first.
void TableDetailsModel::refresh() {
  const auto combined = bothKnown(bothKnown(tableIn_.value(), roomsIn_.value()), visitIn_.value());
  showAsyncValue(tableFact_, combined, [](const auto&) { return QVariant(true); });
  const std::optional<QString> symbol = knownSymbol();
  showAsyncValue(ordersFact_, visitOrders(), [](const auto& list) { return QVariant(int(list.size())); });
  // While the orders are loading or have failed, the last known ones stay. shownOrders_ and
  // orders_ change together here, which keeps their row numbers matched for voidOrderAt.
  if (knownFact(visitOrders()).isKnown()) {
    shownOrders_ = visitOrders().value();
    orders_.replace(tableOrderRows(shownOrders_, symbol));
  }
  // The bill line needs the settings too, for the currency symbol, so it waits for both. Orders
  // totalling 12.50 and 4.00 go in as two separate totals.
  showAsyncValue(billFact_, bothKnown(billable(), settingsIn_.value()), [](const auto& both) {
    std::vector<double> totals;
    for (const OrderModel& order : both.first) totals.push_back(order.total());
    return QVariant(billSoFarLine(totals, QString::fromStdString(both.second.currencySymbol)));
  });
  rebuildActions();
  // A handler of the signals below may delete this model, so it is tested after each one before a
  // member is touched.
  const QPointer<TableDetailsModel> told(this);
  QVariantList table{view(), title(), subtitle(), statusLabel(), statusColor(), hasVisit()};
  // One signal serves the six values, sent when at least one differs. The new values are stored
  // before the signal, so a refresh started by a handler compares against them and does not signal
  // again.
  if (table != tableTold_) {
    tableTold_ = std::move(table);
    Q_EMIT tableChanged();
  }
  if (!told) return;
  if (QString note = memberNote(); note != memberNoteTold_) {
    memberNoteTold_ = std::move(note);
    Q_EMIT memberChanged();
  }
  if (!told) return;
  if (view() == Gone && open_) {
    // A table that no longer exists: nothing to show, so the dialog closes rather than leaving
    // an empty modal over the floor.
    QPointer<TableDetailsModel> self(this);
    // The close waits for the next turn of the event loop instead of running inside a provider
    // callback. The view is read again then, because the table may be back or the id changed.
    QTimer::singleShot(0, this, [self] {
      if (self && self->open_ && self->view() == Gone) self->closeWith(Dismissed);
    });
  }
}

QString TableDetailsModel::title() const {
  return view() == Shown ? QString::fromStdString(tableIn_->value()->name) : TableServiceTexts::tableTitle();
}

QString TableDetailsModel::subtitle() const {
  if (!tableIn_->hasValue() || !tableIn_->value()) return {};
  // Rooms that are not known count as none, so the subtitle can be built before they arrive.
  return QString::fromStdString(
      tableDetailsSubtitle(*tableIn_->value(), roomsIn_->hasValue() ? roomsIn_->value() : std::vector<RoomModel>{}));
}

QString TableDetailsModel::statusLabel() const {
  if (!tableIn_->hasValue() || !tableIn_->value()) return {};
  return QString::fromStdString(tableStatusLabel(tableIn_->value()->status));
}

QColor TableDetailsModel::statusColor() const {
  const TableStatus status = tableIn_->hasValue() && tableIn_->value() ? tableIn_->value()->status : TableStatus::available;
  return QColor::fromRgba(tableStatusColour(status));
}

QString TableDetailsModel::voidHint() { return voidReason().hint; }

QString TableDetailsModel::memberNote() const {
  // Nothing is said while the member is still unknown, so the warning does not flash up during
  // loading.
  if (!knownFact(memberIn_.value()).isKnown() || memberMayWork()) return {};
  return TableServiceTexts::memberNotActive();
}

// False until the member is known, so actions that depend on it start out withheld.
bool TableDetailsModel::memberMayWork() const {
  return knownFact(memberIn_.value()).isKnown() && memberIn_->value() && memberIn_->value()->canWork();
}

bool TableDetailsModel::hasVisit() const { return visitIn_->hasValue() && visitIn_->value().has_value(); }

// Three answers: false with no visit, empty while the visit's bill is unknown, otherwise whether
// it has orders. Callers must not read empty as false.
std::optional<bool> TableDetailsModel::hasBillableOrders() const {
  if (!hasVisit()) return false;
  if (!knownFact(billable()).isKnown()) return std::nullopt;
  return !billable().value().empty();
}

std::optional<QString> TableDetailsModel::knownSymbol() const { return knownCurrencySymbol(settingsIn_.value()); }

QList<QObject*> TableDetailsModel::actionObjects() const {
  // Destroyed actions are skipped. The count and the lookup in actionList both use this list, so
  // their indexes agree.
  QList<QObject*> list;
  for (const auto& [kind, action] : shownActions_)
    if (action) list << action.data();
  return list;
}

QQmlListProperty<AppAction> TableDetailsModel::actionList() {
  const auto count = [](QQmlListProperty<AppAction>* list) -> qsizetype {
    return qsizetype(static_cast<TableDetailsModel*>(list->object)->actionObjects().size());
  };
  const auto at = [](QQmlListProperty<AppAction>* list, qsizetype index) -> AppAction* {
    return qobject_cast<AppAction*>(static_cast<TableDetailsModel*>(list->object)->actionObjects().value(index));
  };
  // Without append or clear functions the list is read-only to QML. An index past the end gives
  // null.
  return {this, nullptr, count, at};
}

AppAction* TableDetailsModel::action(TableActionKind kind) const {
  for (const auto& [shownKind, action] : shownActions_)
    if (shownKind == kind) return action.data();
  return nullptr;
}

void TableDetailsModel::rebuildActions() {
  // The dialog binds its buttons to this list alone, whatever the view: Close is offered while the
  // table loads or fails too.
  std::vector<TableAction> offered = tableDetailsActionsUnshown();
  // The table may be dereferenced in here, because Shown means it is known and present.
  if (view() == Shown) {
    TableActionsInput input;
    input.hasVisit = hasVisit();
    input.hasBillableOrders = hasBillableOrders();
    input.status = tableIn_->value()->status;
    input.memberMayWork = memberMayWork();
    offered = tableDetailsActions(input);
  }
  std::vector<std::pair<TableActionKind, QPointer<AppAction>>> shown;
  QPointer<TableDetailsModel> self(this);
  for (const TableAction& item : offered) {
    const QString label = QString::fromStdString(item.label);
    const TableActionKind kind = item.kind;
    AppAction::Kind look = AppAction::Action;
    switch (item.style) {
      case TableActionStyle::dismiss: look = AppAction::Dismiss; break;
      case TableActionStyle::risky: look = AppAction::Risky; break;
      case TableActionStyle::action: look = AppAction::Action; break;
      case TableActionStyle::main: look = AppAction::Main; break;
    }
    // Each kind keeps one AppAction for the life of the model, updated in place, so buttons bound
    // to it survive a refresh. The lookup adds an empty pointer the first time a kind is offered.
    QPointer<AppAction>& action = actionsByKind_[kind];
    if (!action) {
      action = new AppAction(label, look, this);
      if (kind == TableActionKind::makeAvailableAsking) {
        // Risky in look only: it asks nothing itself, the close choice does. The kit's risky
        // flow runs this first and stops quietly on false.
        action->setPrecheck([self] { return freeThenStop(self); });
      } else {
        action->setOnPressed([self, kind] {
          if (self) self->press(kind);
        });
      }
    }
    action->setLabel(label);
    action->setKind(look);  // Close is the main button while alone, a dismissing one beside the others
    // closeNothingToCharge also runs as Job::payment, so this button shows busy during that close
    // as well.
    action->setBusy(kind == TableActionKind::takePayment && job_ == Job::payment);
    shown.emplace_back(kind, action);
  }
  // Compares kinds and objects, not labels or looks: those have been set on the shared objects
  // above and need no new list.
  if (shown != shownActions_) {
    shownActions_ = std::move(shown);
    Q_EMIT actionsChanged();
  }
}

// Ignored while a job runs or after closing. The returned tasks are dropped on purpose: a QCoro
// task starts at once and continues without its handle, which is why the jobs are static and take
// a QPointer instead of using this.
void TableDetailsModel::press(TableActionKind kind) {
  if (busy() || !open_) return;
  QPointer<TableDetailsModel> self(this);
  switch (kind) {
    case TableActionKind::close: closeWith(Dismissed); return;
    case TableActionKind::order: closeWith(TakeOrder); return;
    case TableActionKind::makeAvailable:
    case TableActionKind::makeAvailableAsking: changeStatus(self, TableStatus::available); return;
    case TableActionKind::reserve: changeStatus(self, TableStatus::reserved); return;
    case TableActionKind::takePayment: takePayment(self); return;
  }
}

void TableDetailsModel::retryFloor() {
  if (ProviderContainer* c = container()) quorvel::retryFloor(*c);
}

void TableDetailsModel::retryOrders() {
  ProviderContainer* c = container();
  // Without a known visit there is nothing to read again.
  if (const std::optional<std::string> id = visitId(); c && id) c->invalidate(sessionOrdersProvider(*id));
}

void TableDetailsModel::voidOrderAt(int row, const QString& reason) {
  if (row < 0 || row >= int(shownOrders_.size())) return;
  ProviderContainer* c = container();
  if (!c) return;
  // Copied, since a refresh during the void can replace shownOrders_. The work below likewise
  // carries its own copies and does not refer to this model.
  const OrderModel order = shownOrders_[std::size_t(row)];
  auto flow = c->read(orderControllerProvider.notifier());
  const std::string why = reason.trimmed().toStdString();
  std::function<QCoro::Task<VoidPrintOutcome>()> work = [flow, order, why] { return flow->voidOrder(order, why); };
  runVoid(AppNotifier::forItem(ScreenModel::view()), std::move(work), TableServiceTexts::voidOrderFailed());
}

// Sends no closeRequested, as the dialog is already closed; it stops later work and the automatic
// start.
void TableDetailsModel::dialogClosed() {
  open_ = false;
  readyIn_.clear();
}

void TableDetailsModel::closeWith(Answer answer) {
  if (!open_) return;
  // Cleared before the signal, so the first answer wins and a second close from within a handler
  // does nothing.
  open_ = false;
  readyIn_.clear();
  Q_EMIT closeRequested(answer);
}

void TableDetailsModel::setJob(Job job) {
  if (job_ == job) return;
  job_ = job;
  // The actions take the new busy state before busyChanged is sent, so a handler sees both agree.
  rebuildActions();
  Q_EMIT busyChanged();
}

void TableDetailsModel::setError(std::optional<QString> text) {
  if (errorLine_ == text) return;
  errorLine_ = std::move(text);
  Q_EMIT errorChanged();
}

void TableDetailsModel::toast(NotifyKind::Value kind, const QString& text) {
  if (asks_.toast) {
    asks_.toast(kind, text);
    return;
  }
  ToastOverlay::showOn(ToastOverlay::of(ScreenModel::view()), text, kind);
}

QPointer<QQuickItem> TableDetailsModel::askContext() { return QPointer<QQuickItem>(ScreenModel::view()); }

// Billable orders as known now; on a stop the error line says why.
std::optional<std::vector<OrderModel>> TableDetailsModel::billableNow() {
  // An empty optional tells the caller to stop, with the reason already on the error line. An
  // empty vector means carry on with nothing to pay, as for a table with no visit.
  if (!knownFact(visitIn_.value()).isKnown()) {
    setError(TableServiceTexts::stillLoading());
    return std::nullopt;
  }
  if (!visitIn_->value()) {
    setError(std::nullopt);
    return std::vector<OrderModel>{};
  }
  try {
    std::vector<OrderModel> list = requireKnown(billable());
    setError(std::nullopt);
    return list;
  } catch (...) {
    setError(friendlyError(std::current_exception(), TableServiceTexts::ordersLoadFailedTryAgain()));
    return std::nullopt;
  }
}

// Applies the status directly when nothing is unpaid; otherwise the close choice decides. Orders
// and member are both checked first, so an unknown bill stops the change instead of passing for an
// empty one.
QCoro::Task<void> TableDetailsModel::changeStatus(QPointer<TableDetailsModel> self, TableStatus status) {
  if (!self || !self->open_ || self->busy()) co_return;
  const std::optional<std::vector<OrderModel>> billable = self->billableNow();
  if (!billable) co_return;
  try {
    requireActiveMember(self->memberIn_.value(), "change table status");
  } catch (...) {
    self->setError(friendlyError(std::current_exception()));
    co_return;
  }
  // Of one submitted, one paid and one cancelled order, just the submitted one is kept.
  std::vector<OrderModel> unpaid;
  for (const OrderModel& order : *billable)
    if (order.status != OrderStatus::cancelled && order.status != OrderStatus::paid) unpaid.push_back(order);

  if (self->hasVisit() && !unpaid.empty()) {
    CloseChoiceAsk ask;
    ask.unpaid = unpaid;
    ask.currencySymbol = self->knownSymbol();
    const bool mayWork = self->memberMayWork();
    // Without permission voidAll stays empty, which tells the question not to offer it. The
    // callback keeps its own copy of the unpaid orders and a weak pointer, as it runs while this
    // coroutine waits.
    if (mayWork) {
      QPointer<TableDetailsModel> weak = self;
      ask.voidAll = [weak, status, unpaid](QString reason, AppNotifier notifier) {
        return voidAll(weak, status, unpaid, std::move(reason), notifier);
      };
    }
    ask.mayTakePayment = mayWork;
    auto context = self->askContext();
    auto asking = self->asks_.closeChoice(context, std::move(ask));
    const CloseChoice choice = co_await asking;
    if (!self || !self->open_) co_return;
    switch (choice) {
      case CloseChoice::none: co_return;
      case CloseChoice::takePayment: {
        auto paying = takeThePayment(self, unpaid);
        co_await paying;
        co_return;
      }
      // The voiding has already applied the status, so closing is all that remains.
      case CloseChoice::voidedAll: self->closeWith(Dismissed); co_return;
    }
    co_return;
  }

  self->setJob(Job::status);
  self->setError(std::nullopt);
  ProviderContainer* c = self->container();
  // The exception is held until after the check below, because the model may be gone by the time
  // the call fails.
  std::exception_ptr failure;
  try {
    if (!c) throw FriendlyMessageException(stillLoadingMessage);
    auto applying = c->read(tableSessionProvider.notifier())->applyTableStatus(self->tableId_, status);
    co_await applying;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !self->open_) co_return;
  // The job ends before the error or the close, so the buttons work again if the dialog stays
  // open.
  self->setJob(Job::none);
  if (failure) {
    self->setError(friendlyError(failure, TableServiceTexts::statusChangeFailed()));
    co_return;
  }
  self->closeWith(Dismissed);
}

QCoro::Task<bool> TableDetailsModel::freeThenStop(QPointer<TableDetailsModel> self) {
  auto changing = changeStatus(self, TableStatus::available);
  co_await changing;
  // False whether the change worked or not: the result has been handled inside changeStatus, and
  // true would let the risky flow go on to its own question.
  co_return false;
}

QCoro::Task<bool> TableDetailsModel::voidAll(QPointer<TableDetailsModel> self, TableStatus status,
                                             std::vector<OrderModel> orders, QString reason, AppNotifier notifier) {
  // False when the model or its container is gone, in which case nothing has been voided.
  ProviderContainer* c = self ? self->container() : nullptr;
  if (!c) co_return false;
  auto voiding = voidAllAndApplyStatus(*c, notifier, status, reason.toStdString(), self->tableId_, std::move(orders));
  co_return co_await voiding;
}

// Entry for the button and the automatic start: it looks up the bill itself. The close choice goes
// straight to takeThePayment with the orders it asked about.
QCoro::Task<void> TableDetailsModel::takePayment(QPointer<TableDetailsModel> self) {
  if (!self || !self->open_ || self->busy()) co_return;
  const std::optional<std::vector<OrderModel>> billable = self->billableNow();
  if (!billable) co_return;
  auto paying = takeThePayment(self, *billable);
  co_await paying;
}

QCoro::Task<void> TableDetailsModel::takeThePayment(QPointer<TableDetailsModel> self,
                                                    std::vector<OrderModel> billable) {
  if (!self || !self->open_) co_return;
  std::optional<TableSessionModel> visit;
  try {
    visit = requireKnown(self->visitIn_.value());
  } catch (...) {
    self->setError(friendlyError(std::current_exception()));
    co_return;
  }
  // The visit may have ended or the table been removed since the button was offered, or while the
  // close choice was open.
  if (!visit || !self->tableIn_->hasValue() || !self->tableIn_->value()) {
    self->setError(TableServiceTexts::tableAlreadyClosed());
    co_return;
  }
  // A copy, like the visit, so that both stay the same through the waits below whatever the inputs
  // do.
  const TableModel table = *self->tableIn_->value();
  if (billable.empty()) {
    auto closing = closeNothingToCharge(self, table, *visit);
    co_await closing;
    co_return;
  }
  double discountLimit = 0;
  try {
    // Called for its exception: payment does not start until the settings are known. The value is
    // not used here.
    requireKnown(self->settingsIn_.value());
    discountLimit = requireActiveMember(self->memberIn_.value(), "take payments").discountLimit();
  } catch (...) {
    self->toast(NotifyKind::Error, friendlyError(std::current_exception()));
    co_return;
  }
  const QString tableName = QString::fromStdString(table.name);
  PaymentAsk ask{tableName, int(billable.size()), SessionBillService::billableSubtotal(billable), discountLimit};
  auto context = self->askContext();
  auto asking = self->asks_.payment(context, ask);
  const std::optional<SessionPaymentResult> result = co_await asking;
  // No result means the payment question was left, and nothing has been charged.
  if (!result || !self || !self->open_) co_return;

  ProviderContainer* c = self->container();
  if (!c) co_return;
  // Toasts go on the window's layer, which outlives this dialog.
  const auto toast = self->asks_.toast;
  const AppNotifier notifier = AppNotifier::forItem(self->ScreenModel::view());
  // Holds copies and not the model, so it can still report after the dialog is destroyed.
  const auto tell = [toast, notifier](NotifyKind::Value kind, const QString& text) {
    if (toast) toast(kind, text);
    else ToastOverlay::showOn(notifier.overlay(), text, kind);
  };
  // The shared pointer keeps the payment call alive until it finishes, even if its provider lets
  // go of it.
  std::shared_ptr<PayTable> payTable = c->read(payTableProvider);
  // The window's root outlives this dialog: the change to give is shown there.
  const QPointer<QQuickItem> root(self->window() ? self->window()->contentItem() : nullptr);
  self->setJob(Job::payment);
  self->setError(std::nullopt);
  std::optional<PayTableOutcome> outcome;
  std::exception_ptr failure;
  try {
    auto paying = (*payTable)(result->bagCount, result->cashReceivedPence, result->method, visit->id, table.id,
                              result->discountPercent);
    outcome = co_await paying;
  } catch (...) {
    failure = std::current_exception();
  }
  // Unlike the other jobs, this one does not stop when the dialog has gone: the payment may have
  // gone through, so its failure, the change and a printing problem are still reported.
  const bool stillOpen = self && self->open_;
  if (stillOpen) self->setJob(Job::none);
  if (failure) {
    const QString text = friendlyError(failure, TableServiceTexts::paymentFailed());
    if (stillOpen) self->setError(text);
    else tell(NotifyKind::Error, text);
    co_return;
  }
  // Closed before the change is shown, so the notice is not left over a finished dialog. A handler
  // may delete the model here, hence the new test of self below.
  if (stillOpen) self->closeWith(Dismissed);
  const QString symbol = QString::fromStdString(outcome->bill.currencySymbol);
  // Cash arrives in pence, so the total is converted to match: a bill of 12.50 paid with 2000 is
  // passed on as 2000 and 1250.
  const std::int64_t totalPence = Money::pence(outcome->bill.total);
  if (self && self->asks_.changeToGive)
    self->asks_.changeToGive(symbol, tableName, result->cashReceivedPence, totalPence);
  else if (root)
    showChangeToGive(root, symbol, notifier, tableName, result->cashReceivedPence, totalPence);
  // A bill that failed to print does not undo the payment; it adds an error toast.
  if (outcome->printFailed) tell(NotifyKind::Error, TableServiceTexts::billNotPrinted());
}

QCoro::Task<void> TableDetailsModel::closeNothingToCharge(QPointer<TableDetailsModel> self, TableModel table,
                                                          TableSessionModel visit) {
  std::vector<OrderModel> all;
  try {
    // Reads all the visit's orders, not just the billable ones, to word the question: a visit
    // whose orders are all off the bill gives any as true, one with no orders gives false.
    all = requireKnown(self->visitOrders());
  } catch (...) {
    self->setError(friendlyError(std::current_exception(), TableServiceTexts::ordersLoadFailedTryAgain()));
    co_return;
  }
  const bool any = !all.empty();
  RiskQuestion question;
  question.title = TableServiceTexts::nothingToCharge();
  question.message = QString::fromStdString(nothingToChargeQuestion(table.name, any));
  question.confirmLabel = TableServiceTexts::closeTable();
  question.icon = QStringLiteral("table");
  auto context = self->askContext();
  auto asking = self->asks_.confirm(context, question);
  const bool confirmed = co_await asking;
  // The table can have gone while the question was open, so a yes counts only if the dialog is
  // still there.
  if (!confirmed || !self || !self->open_) co_return;
  self->setJob(Job::payment);
  self->setError(std::nullopt);
  ProviderContainer* c = self->container();
  std::exception_ptr failure;
  try {
    if (!c) throw FriendlyMessageException(stillLoadingMessage);
    auto closing = c->read(tableSessionProvider.notifier())->closeActiveSessionForTable(table.id);
    co_await closing;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !self->open_) co_return;
  self->setJob(Job::none);
  if (failure) {
    self->setError(friendlyError(failure, TableServiceTexts::closeTableFailed()));
    co_return;
  }
  // Sent before closing, because the toast layer is found through this dialog's own view.
  self->toast(NotifyKind::Success, QString::fromStdString(nothingToChargeClosed(any)));
  self->closeWith(Dismissed);
}

// Runs one event loop turn after readiness was reported, so the inputs are checked again. If they
// no longer fit it gives up silently, and since autoStarted_ is already set it is not tried again;
// the button remains.
void TableDetailsModel::autoStart() {
  if (!open_ || busy()) return;
  try {
    const std::optional<TableModel> table = requireKnown(tableIn_.value());
    const std::optional<TableSessionModel> visit = requireKnown(visitIn_.value());
    if (!table || !visit) return;
  } catch (...) {
    return;
  }
  takePayment(QPointer<TableDetailsModel>(this));
}

}  // namespace quorvel
