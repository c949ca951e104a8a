/*
 * Turns the takeout queue, the business settings and the current member into the columns of ticket
 * cards that QML shows, and carries out the actions on those cards. recompute() rebuilds the whole
 * screen state from the providers' current values: the cards, the ticket copies that the actions
 * look up, the expanded ids and the bill breakdowns. Card actions arrive with an order id, are
 * checked against those copies, and then run as coroutines that hold a QPointer to the model and
 * their own copy of the order. A move or void doesn't edit the columns itself; they change when a
 * watched provider changes and recompute() runs again.
 */
#include "features/takeout/presentation/takeout_screen_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/format/money_format.h"
#include "core/providers/known.h"
#include "core/routes/app_routes.h"
#include "features/auth/providers/member_providers.h"
#include "core/sales_domain/fulfilment_moves.h"
#include "shared/widgets/void_feedback.h"
#include "features/orders/providers/order_flow_notifier.h"
#include "features/orders/providers/order_providers.h"
#include "shared/widgets/payment_controls.h"
#include "core/sales_domain/takeout_ticket.h"
#include "features/takeout/providers/takeout_queue_provider.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/provider_scope.h"

#include <QVariantMap>

namespace quorvel {

namespace {

// A missing value and one made only of blanks both come back as an empty string.
QString trimmedOf(const std::optional<std::string>& text) {
  return QString::fromStdString(text.value_or(std::string())).trimmed();
}

struct ColumnSpec {
  const char* key;
  QString title;
  QString emptyText;
};

// The card of one ticket; its bill's lines go to `breakdown`, which the card shows.
QVariantMap ticketCard(const OrderModel& order, const QString& symbol, std::optional<Fulfilment> column, bool canWork,
                       bool expanded, BillBreakdownList& breakdown) {
  // The card's total and its breakdown lines both come from this one calculation, made with the
  // order's own tax rate.
  const ChargeBreakdown charges = order.chargesWithTaxRate(order.taxRate);
  breakdown.replace(billBreakdownLines(charges, order.bagCount, symbol));
  // The formatter holds `symbol` by reference, so it must not be kept beyond this call.
  const MoneyFormatter money = [&symbol](double amount, bool showPlus) { return formatMoney(amount, symbol, showPlus); };
  QVariantList lines;
  for (const OrderItemModel& item : order.items) {
    const OrderLineDetails details = orderLineDetails(item, money);
    lines.append(QVariantMap{{QStringLiteral("text"), QString::number(item.quantity) + QStringLiteral("x ") +
                                                          QString::fromStdString(item.name)},
                             {QStringLiteral("options"), details.options},
                             {QStringLiteral("note"), details.note}});
  }
  // Anything but delivery is badged Pickup, and its address stays empty even if the order carries
  // one.
  const bool delivery = order.takeoutType == TakeoutType::delivery;
  const QString note = QString::fromStdString(order.note).trimmed();
  // The action keys start out as "no action": empty labels, and -1 as the target, which move()
  // refuses. The early return below relies on these defaults.
  QVariantMap card{
      {QStringLiteral("id"), QString::fromStdString(order.id)},
      {QStringLiteral("badge"), delivery ? QStringLiteral("Delivery") : QStringLiteral("Pickup")},
      {QStringLiteral("name"), takeoutTicketName(order)},
      {QStringLiteral("total"), formatMoney(charges.total(), symbol)},
      {QStringLiteral("summary"), takeoutTicketSummary(order)},
      {QStringLiteral("phone"), trimmedOf(order.customerPhone)},
      {QStringLiteral("address"), delivery ? trimmedOf(order.deliveryAddress) : QString()},
      {QStringLiteral("lines"), lines},
      {QStringLiteral("note"), note.isEmpty() ? QString() : QStringLiteral("Note: ") + note},
      {QStringLiteral("expanded"), expanded},
      {QStringLiteral("breakdown"), QVariant::fromValue(static_cast<QObject*>(&breakdown))},
      {QStringLiteral("primaryLabel"), QString()},
      {QStringLiteral("primaryTarget"), -1},
      {QStringLiteral("secondaryLabel"), QString()},
      {QStringLiteral("secondaryTarget"), -1},
      {QStringLiteral("canVoid"), false},
  };
  // Collected tickets are read only, and so is every ticket while the member may not work.
  if (!canWork || !column || *column == Fulfilment::collected) return card;
  if (*column == Fulfilment::placed) {
    card[QStringLiteral("primaryLabel")] = QStringLiteral("Mark Ready");
    card[QStringLiteral("primaryTarget")] = int(Fulfilment::ready);
  } else {
    // recompute() passes only placed, ready or collected, so what reaches this branch is a ready
    // ticket, which can go forward or back.
    card[QStringLiteral("primaryLabel")] = QStringLiteral("Mark Collected");
    card[QStringLiteral("primaryTarget")] = int(Fulfilment::collected);
    card[QStringLiteral("secondaryLabel")] = QStringLiteral("Back to Placed");
    card[QStringLiteral("secondaryTarget")] = int(Fulfilment::placed);
  }
  // The void texts are worked out on each rebuild and travel inside the card, so voidTicket()
  // later needs only the order id and the typed reason.
  const RiskQuestion question = voidOrdersCheck(
      {order}, symbol,
      {.amountOf = [](const OrderModel& o) { return o.chargesWithTaxRate(o.taxRate).total(); },
       .title = QStringLiteral("Void takeout ticket?"),
       .confirmLabel = QStringLiteral("Void & Refund")});
  const ReasonPrompt reason =
      voidReason(QStringLiteral("e.g. customer cancelled, entered twice"),
                 QStringLiteral("This ticket is paid. Refund ") + formatMoney(order.grandTotal(), symbol) +
                     QStringLiteral(" to the customer."));
  // The void texts are in the map only when canVoid is true, so check canVoid before reading them.
  card[QStringLiteral("canVoid")] = true;
  card[QStringLiteral("voidLabel")] = QStringLiteral("Void");
  card[QStringLiteral("voidTitle")] = question.title;
  card[QStringLiteral("voidMessage")] = question.message;
  card[QStringLiteral("voidConfirm")] = question.confirmLabel;
  card[QStringLiteral("voidIcon")] = question.icon;
  card[QStringLiteral("voidHint")] = reason.hint;
  card[QStringLiteral("voidNotice")] = reason.notice;
  return card;
}

// Both parameters are taken by value because they must live on while the coroutine waits for the
// dialog. A dialog that ends without an answer counts as a no.
QCoro::Task<bool> askDraftMoveOn(QPointer<QQuickItem> view, QVariantMap question) {
  auto asking = showAppDialog(view, {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppConfirmationDialog")}, std::move(question));
  const std::optional<QVariant> answer = co_await std::move(asking);
  co_return answer && answer->toBool();
}

}  // namespace

TakeoutScreenModel::TakeoutScreenModel(QObject* parent)
    : ScreenModel(parent),
      fact_(std::make_unique<AsyncFact>()),
      columns_(std::make_unique<RowList<TakeoutColumn>>(
          std::vector<RowRole<TakeoutColumn>>{
              {"title", [](const TakeoutColumn& column) { return QVariant(column.title); }},
              {"emptyText", [](const TakeoutColumn& column) { return QVariant(column.emptyText); }},
              {"cards",
               [](const TakeoutColumn& column) { return QVariant::fromValue(static_cast<QObject*>(column.cards)); }}},
          [](const TakeoutColumn& column) { return column.key; }, this)),
      go_([](QString route) { appRouter().navigate(route); }) {
  // The three card lists are made once and live as long as the model; recompute() only replaces
  // their rows. That is what lets a TakeoutColumn hold a plain pointer to its list.
  for (auto& cards : columnCards_) {
    cards = std::make_unique<RowList<TakeoutCard>>(
        std::vector<RowRole<TakeoutCard>>{{"card", [](const TakeoutCard& row) { return QVariant(row.card); }}},
        [](const TakeoutCard& row) { return row.orderId; }, this);
  }
}

TakeoutScreenModel::~TakeoutScreenModel() = default;

// The defaults go in only where setTicketActions() has given nothing, so actions set beforehand
// are kept. The notifier is looked up on each call rather than stored.
void TakeoutScreenModel::start(ProviderContainer& container) {
  if (!move_) {
    move_ = [c = &container](OrderModel order, Fulfilment target) {
      return c->read(orderControllerProvider.notifier())->setTakeoutFulfilment(std::move(order), target);
    };
  }
  if (!void_) {
    void_ = [c = &container](OrderModel order, std::string reason) {
      return c->read(orderControllerProvider.notifier())->voidOrder(std::move(order), std::move(reason));
    };
  }
  // This makes the first build, since inputChanged() ignores calls that have no previous value.
  recompute();
}

// Rebuilds everything from scratch into locals and then swaps them in. Without a container it
// leaves the current state alone.
void TakeoutScreenModel::recompute() {
  ProviderContainer* c = container();
  if (!c) return;
  const AsyncValue<MaybeMember> member = c->read(currentMemberProvider);
  // A member who is not known yet, or is absent, counts as one who may not work, so the cards
  // carry no actions until then.
  canWork_ = member.hasValue() && member.value() && member.value()->canWork();
  // The queue and the settings are joined so that no card is built before its currency symbol is
  // known.
  const auto both = bothKnown(c->read(takeoutQueueProvider), c->read(knownBusinessSettingsProvider));
  std::vector<TakeoutColumn> columns;
  std::vector<OrderModel> tickets;
  std::set<std::string> stillShown;
  std::map<std::string, std::unique_ptr<BillBreakdownList>> breakdowns;
  if (factState(both) == FactState::known) {
    const auto& [queue, settings] = both.value();
    const QString symbol = QString::fromStdString(settings.currencySymbol);
    const ColumnSpec specs[] = {{"placed", QStringLiteral("Placed"), QStringLiteral("No tickets waiting.")},
                                {"ready", QStringLiteral("Ready"), QStringLiteral("Nothing ready for collection.")},
                                {"collected", QStringLiteral("Collected today"),
                                 QStringLiteral("Nothing collected yet today.")}};
    const std::vector<OrderModel>* lists[] = {&queue.placed, &queue.ready, &queue.collected};
    // The index ties four things together: specs, lists, columnCards_ and the Fulfilment value
    // cast from it. Reordering one without the others would put tickets under the wrong title or
    // give them the wrong actions.
    for (int i = 0; i < 3; ++i) {
      std::vector<TakeoutCard> cards;
      for (const OrderModel& order : *lists[i]) {
        const bool open = expanded_.count(order.id) > 0;
        if (open) stillShown.insert(order.id);
        // A ticket that was already shown keeps its breakdown object, so the pointer inside its
        // card stays the same; a new ticket gets a fresh one. Moving the list out leaves a null
        // entry in the old map, which the clean-up loop at the end skips.
        auto kept = breakdowns_.find(order.id);
        auto& breakdown = breakdowns[order.id];
        if (kept != breakdowns_.end()) breakdown = std::move(kept->second);
        if (!breakdown) breakdown = newBillBreakdownList(this);
        cards.push_back({QString::fromStdString(order.id), ticketCard(order, symbol, Fulfilment(i), canWork_, open, *breakdown)});
        tickets.push_back(order);
      }
      columnCards_[i]->replace(std::move(cards));
      // Only the words are upper-cased and the count is added after: an empty third column reads
      // "COLLECTED TODAY (0)".
      columns.push_back({QString::fromLatin1(specs[i].key),
                         specs[i].title.toUpper() + QStringLiteral(" (%1)").arg(lists[i]->size()), specs[i].emptyText,
                         columnCards_[i].get()});
    }
    // A card that left the screen forgets that it was expanded.
    expanded_ = std::move(stillShown);
  } else {
    // While either input is unknown the screen has no columns and no cards. expanded_ is left as
    // it was, so tickets that were open come back open once the data returns.
    for (auto& cards : columnCards_) cards->replace({});
  }
  columns_->replace(std::move(columns));
  // This invalidates any pointer that find() returned earlier.
  tickets_ = std::move(tickets);
  // After the swap, `breakdowns` is the previous map: null where a list was carried over, and a
  // live list where its ticket has gone.
  std::swap(breakdowns_, breakdowns);
  // The lists of tickets gone from the screen outlive this turn: the cards that showed them go
  // once QML has read the new columns.
  for (auto& [id, gone] : breakdowns)
    if (gone) gone.release()->deleteLater();
  // The fact carries only the joined state of both inputs, with a bare true as its value; the
  // cards travel through columns_. It is set after the columns, so the rows are in place by the
  // time it reports known.
  showAsyncValue(*fact_, both, [](const auto&) { return QVariant(true); });
  Q_EMIT changed();
}

// Searches the copies taken by the last recompute() and returns null for a ticket no longer on the
// screen. The pointer is good only until the next recompute(), which is why the callers pass the
// order on by value.
const OrderModel* TakeoutScreenModel::find(const QString& orderId) const {
  const std::string id = orderId.toStdString();
  for (const OrderModel& order : tickets_) {
    if (order.id == id) return &order;
  }
  return nullptr;
}

void TakeoutScreenModel::toggleExpanded(const QString& orderId) {
  const std::string id = orderId.toStdString();
  if (!find(orderId)) return;
  // erase() returns 1 for an open card, which closes it, and 0 for a closed one, which is then
  // inserted.
  if (!expanded_.erase(id)) expanded_.insert(id);
  recompute();
}

// The range is checked before the cast, so a -1 from a card without an action stops here. The move
// must also be legal from the ticket's own current stage.
void TakeoutScreenModel::move(const QString& orderId, int target) {
  const OrderModel* order = find(orderId);
  if (!canWork_ || !order || target < 0 || target > 2 || !order->fulfilment) return;
  if (!isLegalFulfilmentMove(*order->fulfilment, Fulfilment(target))) return;
  runMove(this, *order, Fulfilment(target));
}

QCoro::Task<void> TakeoutScreenModel::runMove(QPointer<TakeoutScreenModel> self, OrderModel order, Fulfilment target) {
  if (!self || !self->move_) co_return;
  AppNotifier notifier = AppNotifier::forItem(self->view());
  // The work owns its copies of the action and the order and hands on a fresh copy per call, so it
  // can run after the model is gone.
  AppNotifier::Work work = [mover = self->move_, order = std::move(order), target] { return mover(order, target); };
  auto running = notifier.run(std::move(work), QStringLiteral("Couldn't update the ticket. Try again."));
  co_await std::move(running);
}

// The reason is trimmed before it is passed on, so one made only of blanks arrives as an empty
// string.
void TakeoutScreenModel::voidTicket(const QString& orderId, const QString& reason) {
  const OrderModel* order = find(orderId);
  // Only placed and ready cards carry the void action.
  if (!canWork_ || !order || order->fulfilment == Fulfilment::collected) return;
  runVoidOf(this, *order, reason.trimmed().toStdString());
}

// Follows the same pattern as runMove(), but the work yields a VoidPrintOutcome and goes through
// runVoid() with the notifier.
QCoro::Task<void> TakeoutScreenModel::runVoidOf(QPointer<TakeoutScreenModel> self, OrderModel order,
                                                std::string reason) {
  if (!self || !self->void_) co_return;
  AppNotifier notifier = AppNotifier::forItem(self->view());
  std::function<QCoro::Task<VoidPrintOutcome>()> work = [voider = self->void_, order = std::move(order),
                                                          reason = std::move(reason)]() { return voider(order, reason); };
  auto running = runVoid(notifier, std::move(work), QStringLiteral("Couldn't void the ticket. Try again."));
  co_await std::move(running);
}

// This depends on the member and the container but not on the queue, so an order can be started
// while the tickets are still loading.
void TakeoutScreenModel::newOrder() {
  if (!canWork_ || !container()) return;
  runNewOrder(this);
}

QCoro::Task<void> TakeoutScreenModel::runNewOrder(QPointer<TakeoutScreenModel> self) {
  if (!self || !self->container()) co_return;
  // Held as a QPointer because the question may be asked after the view has been destroyed.
  QPointer<QQuickItem> view = self->view();
  AskDraftMove ask = [view](DraftMoveQuestion question) {
    return askDraftMoveOn(view, QVariantMap{{QStringLiteral("title"), question.title},
                                            {QStringLiteral("message"), question.message},
                                            {QStringLiteral("confirmLabel"), question.confirmLabel},
                                            {QStringLiteral("cancelLabel"), question.cancelLabel},
                                            {QStringLiteral("icon"), question.icon},
                                            {QStringLiteral("risky"), question.risky}});
  };
  // The model may be deleted while the order is being opened. The first lambda reports whether it
  // is still there, and the second drops the navigation if it is not.
  auto opening = openOrderFor(*self->container(), "takeout", std::move(ask), [self] { return !self.isNull(); },
                              [self](QString route) {
                                if (self && self->go_) self->go_(route);
                              });
  co_await std::move(opening);
}

// The error shown can come from either the orders or the settings, so both are asked for again.
// Nothing is rebuilt here; the watched inputs trigger that.
void TakeoutScreenModel::retry() {
  ProviderContainer* c = container();
  if (!c) return;
  retryOrderList(*c);
  c->invalidate(businessSettingsProvider);
}

}  // namespace quorvel
