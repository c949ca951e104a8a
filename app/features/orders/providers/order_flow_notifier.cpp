/*
 * Holds one order draft, sends it to the sales repository and merges three live order queries into
 * one confirmed list. build() binds the notifier to a repository and the open day and then
 * subscribes. Stream answers arrive in received() or failed(), where a generation number drops
 * those of a cancelled round, and publish() merges once all three lists are there. Changes are
 * made in current_ and reach listeners through emit(). The actions on stored orders either check
 * the member first or hand it on with the write, and keep the notifier alive across their awaits.
 */
#include "features/orders/providers/order_flow_notifier.h"

#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/menu/models/menu_item_model.h"
#include "core/sales_domain/cash_received.h"
#include "core/sales_domain/charge_breakdown.h"
#include "features/orders/models/order_draft.h"
#include "core/format/text_limits.h"
#include "core/format/text_trim.h"
#include "features/orders/providers/order_flow_neighbours.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/orders/services/guarded_sales_writes.h"
#include "features/auth/services/sales_permissions.h"
#include "features/tables/models/table_model.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_session_provider.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace quorvel {
namespace {

constexpr const char* kVoidedTicketMessage = "This order was voided. Its ticket can't be printed.";

// Missing and blank text both become none, so a customer name of spaces is stored as absent and
// not as an empty string.
std::optional<std::string> trimmedOrNone(const std::optional<std::string>& text) {
  if (!text || isBlankText(*text)) return std::nullopt;
  return trimText(*text);
}

// A typed amount that is not a finite number counts as nothing rather than reaching the file.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// The numbers follow the order of OrderFlowNotifier::Source, which is private to the class and so
// arrives here as an int. Reordering that enum would put the wrong label on reports.
const char* reportContextOf(int source) {
  switch (source) {
    case 0: return "order sync stream";
    case 1: return "order sync stream (unpaid)";
    default: return "order sync stream (uncollected takeout)";
  }
}

// Started and not awaited: a failure to remember the default only leaves a report. Nobody is
// shown it, so even a friendly refusal is reported.
QCoro::Task<void> rememberDeliveryFeeQuietly(DeliveryFeeMemory memory, double fee) {
  // The try covers both the call and the await, so a throw while starting the save and a failure
  // during it end in the same report.
  try {
    co_await memory(fee);
  } catch (...) {
    ErrorReporter::report(std::current_exception(), QString(), QStringLiteral("save delivery fee default"));
  }
}

void requireFiled(const OrderModel& order) {
  if (!order.shiftId || order.shiftId->empty()) throw StateError("order " + order.id + " has no business day");
}

// Strictly earlier, so two orders created at the same instant count as equal and a stable sort
// leaves them in the order they were picked.
bool createdBefore(const OrderModel* a, const OrderModel* b) { return a->createdAt < b->createdAt; }

// Ids sorted for lookup: one allocation, where a hash set takes one per id.
std::vector<std::string_view> sortedIdsOf(const std::vector<OrderModel>& orders) {
  // The views point into the ids of `orders`; they are valid only while that list stays alive and
  // unchanged.
  std::vector<std::string_view> ids;
  ids.reserve(orders.size());
  for (const auto& order : orders) ids.push_back(order.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The ids must be sorted as sortedIdsOf leaves them, or the binary search can miss one that is
// there.
bool hasSortedId(const std::vector<std::string_view>& sortedIds, std::string_view id) {
  return std::binary_search(sortedIds.begin(), sortedIds.end(), id);
}

struct MergedOrders {
  SharedList<OrderModel> orders;
  bool addedNone = false;  // the other lists added no order of their own
};

// Today's orders, then each order of the other lists whose id is not yet taken, oldest created
// first. The orders are picked and ordered by address and copied once, into their place; when
// the other lists add nothing and today's is in order already (the usual case: the unpaid orders
// and open tickets are today's), the merged list is today's, shared.
MergedOrders mergeOrderLists(const SharedList<OrderModel>& today, const std::vector<std::string_view>& todayIds,
                             std::initializer_list<const std::vector<OrderModel>*> others) {
  std::size_t total = today.size();
  for (const auto* list : others) total += list->size();
  // These are addresses inside the source lists, so the lists must stay untouched until the orders
  // are copied at the end.
  std::vector<const OrderModel*> picked;
  picked.reserve(total);
  for (const auto& order : today) picked.push_back(&order);
  std::vector<std::string_view> added;  // the few ids the other lists add
  for (const auto* list : others)
    for (const auto& order : *list) {
      const std::string_view id = order.id;
      // With today {A, B}, unpaid {B, C} and uncollected {C, D}, B is skipped as today's, C is
      // taken once from the unpaid list and D is added. When an id is in several lists, today's
      // copy wins, then the unpaid one.
      if (hasSortedId(todayIds, id) || std::find(added.begin(), added.end(), id) != added.end()) continue;
      added.push_back(id);
      picked.push_back(&order);
    }
  const bool addedNone = added.empty();
  if (addedNone && std::is_sorted(picked.begin(), picked.end(), createdBefore)) return {today, true};
  // Stability matters for equal creation times: today's orders stay ahead of the unpaid ones, and
  // those ahead of the uncollected ones.
  std::stable_sort(picked.begin(), picked.end(), createdBefore);
  std::vector<OrderModel> merged;
  merged.reserve(picked.size());
  for (const OrderModel* order : picked) merged.push_back(*order);
  // addedNone can still be true here, when today's list only had to be sorted. publish() may then
  // reuse this sorted copy.
  return {std::move(merged), addedNone};
}

// The last merge, kept for the next: while today's list stays the same, other lists that add no
// order of their own (as when an unpaid order of today was paid) merge to the same list again,
// with no sort or copy of today's orders.
struct LastMerge {
  SharedList<OrderModel> today;
  std::vector<std::string_view> todayIds;  // sorted; views into `today`, which keeps them alive
  std::optional<MergedOrders> merged;
};

// Free text the order carries to paper and the sales file, each within its limit: the fields say
// so as it is typed, and a text that still arrives too long is refused with the field's message.
void requireTextsWithinLimits(const OrderModel& draft, const OrderConfirmation& confirmation) {
  // Stops at the first text over its limit, so one message is shown even when several are too
  // long.
  const auto require = [](std::string_view text, TextLimit limit) {
    if (const auto problem = textTooLong(text, limit)) throw FriendlyMessageException(problem->toStdString());
  };
  require(draft.note, textLimits::orderNote);
  for (const OrderItemModel& line : draft.items) require(line.note, textLimits::lineNote);
  // value_or makes a temporary string that lives until the call ends, which is long enough for the
  // view `require` takes.
  require(confirmation.customerName.value_or(""), textLimits::customerName);
  require(confirmation.customerPhone.value_or(""), textLimits::customerPhone);
  require(confirmation.deliveryAddress.value_or(""), textLimits::address);
}

}  // namespace

// The three live queries of one subscription round and the last list of each.
struct OrderFlowNotifier::Live {
  std::uint64_t generation = 0;       // all three; bumped by resubscribe and a new repository
  std::uint64_t todayGeneration = 0;  // today's alone; bumped by switchShift
  StreamSubscription<SharedList<OrderModel>> today;
  StreamSubscription<SharedList<OrderModel>> unpaid;
  StreamSubscription<SharedList<OrderModel>> uncollected;
  // None means the query has not answered yet, while an empty list is an answer. publish() depends
  // on that difference.
  std::optional<SharedList<OrderModel>> todayList;
  std::optional<SharedList<OrderModel>> unpaidList;
  std::optional<SharedList<OrderModel>> uncollectedList;
  std::optional<LastMerge> lastMerge;
  // Empty until build() has set it; callers then treat the member as still loading.
  MemberReader member;
};

OrderFlowNotifier::~OrderFlowNotifier() { cancelAll(); }

OrderFlowState OrderFlowNotifier::build(Ref& ref) {
  // While this is set, emit() stays silent: subscribing can already publish, and the state leaves
  // build() as its return value instead.
  building_ = true;
  // Clears the flag on every way out, including the throw for an unknown repository; otherwise
  // emit() would stay silent from then on.
  struct EndBuild {
    bool& flag;
    ~EndBuild() { flag = false; }
  } endBuild{building_};
  if (!live_) live_ = std::make_shared<Live>();
  // Done before the repository is required, so a build that throws leaves no old subscription
  // running.
  cancelAll();
  live_->member = nullptr;  // the last build's reader is spent: "Still loading." until this one ends
  // A repository that is not known fails the provider; the old lists have no file left.
  std::shared_ptr<SalesRepository> repository = requireSalesRepository(ref.watch(salesRepositoryProvider));
  live_->member = liveMemberReader(ref);
  // Kept loaded for takeout sends; a change of the settings never rebuilds the notifier.
  ref.listen(knownBusinessSettingsProvider, [](const AsyncValue<BusinessSettings>&) {});
  // The callbacks hold the notifier weakly, so registering them does not keep it alive.
  std::weak_ptr<OrderFlowNotifier> weak = weak_from_this();
  // Listened to and not watched: a new day replaces today's subscription alone, without rebuilding
  // the notifier or touching the draft.
  ref.listen(openDayIdProvider, [weak](const std::optional<std::string>& day) {
    if (auto self = weak.lock()) self->switchShift(day);
  });
  ref.onDispose([weak] {
    if (auto self = weak.lock()) self->cancelAll();
  });

  // Only another repository starts the draft, the list and the day afresh. A rebuild with the same
  // one keeps the draft and a known list on show; a list that was in error goes back to loading.
  if (repository != repository_) {
    repository_ = std::move(repository);
    current_ = OrderFlowState{newDraftOrder(""), ConfirmedOrders::loading()};
    dayId_ = ref.read(openDayIdProvider);
  } else if (!current_.confirmedOrders.hasValue()) {
    current_.confirmedOrders = ConfirmedOrders::loading();
  }
  subscribeAll();
  return current_;
}

void OrderFlowNotifier::emit() {
  if (!building_) setState(current_);
}

// Throws the "still loading" message before the first successful build, so callers can use the
// result without a null check.
std::shared_ptr<SalesRepository> OrderFlowNotifier::requireRepository() const {
  if (!repository_) throw FriendlyMessageException(stillLoadingMessage);
  return repository_;
}

// Draft operations.

void OrderFlowNotifier::selectTable(const std::string& tableId) {
  // Choosing the table the draft already has must do nothing, or an empty draft would be replaced
  // for no reason.
  if (isBlankText(tableId) || tableId == current_.currentDraft.tableId) return;
  if (current_.currentDraft.hasItems()) {
    // A draft with dishes moves to the new table as it is; one without dishes is replaced by a new
    // draft for that table.
    current_.currentDraft.tableId = tableId;
  } else {
    current_.currentDraft = newDraftOrder(tableId);
  }
  emit();
}

// False for a draft without dishes or without a table, so only dishes already meant for another
// table count as a conflict.
bool OrderFlowNotifier::hasDraftForDifferentTable(const std::string& tableId) const {
  const OrderModel& draft = current_.currentDraft;
  return draft.hasItems() && !draft.tableId.empty() && draft.tableId != tableId;
}

void OrderFlowNotifier::addMenuItem(const MenuItemModel& dish, const std::string& category,
                                    const std::vector<SelectedOptionModel>& selectedOptions, const std::string& note) {
  current_.currentDraft =
      draftWithDish(current_.currentDraft, DraftDish{dish.id, dish.name, dish.basePrice}, category, selectedOptions, note);
  emit();
}

void OrderFlowNotifier::increaseQuantity(const std::string& lineId) {
  current_.currentDraft = draftWithMore(current_.currentDraft, lineId);
  emit();
}

void OrderFlowNotifier::decreaseQuantity(const std::string& lineId) {
  current_.currentDraft = draftWithLess(current_.currentDraft, lineId);
  emit();
}

void OrderFlowNotifier::removeItem(const std::string& lineId) {
  current_.currentDraft = draftWithout(current_.currentDraft, lineId);
  emit();
}

void OrderFlowNotifier::updateOrderNote(const std::string& note) {
  current_.currentDraft.note = note;
  emit();
}

void OrderFlowNotifier::clearOrder() {
  // The table is kept. A confirm() still waiting for its write compares draft ids, and so sees
  // that its draft has been replaced.
  current_.currentDraft = newDraftOrder(current_.currentDraft.tableId);
  emit();
}

// Sending.

QCoro::Task<std::optional<OrderModel>> OrderFlowNotifier::confirmCurrentOrder(OrderConfirmation confirmation) {
  // The shared pointer becomes a parameter of the static coroutine, so the notifier lives until
  // the order is stored, even if its provider lets go of it.
  return confirm(shared_from_this(), std::move(confirmation));
}

// The member, settings, text and table are all checked before the write, so a refusal there leaves
// the draft as it was. A takeout is then stored as a paid ticket with its charges, while a table
// order is attached to the table's visit.
QCoro::Task<std::optional<OrderModel>> OrderFlowNotifier::confirm(std::shared_ptr<OrderFlowNotifier> self,
                                                                  OrderConfirmation confirmation) {
  const bool takeout = confirmation.takeoutType.has_value();
  const MemberValue member = self->live_->member ? self->live_->member() : MemberValue::loading();
  if (takeout) {
    requireDiscountWithin(member, confirmation.discountPercent);
  } else {
    requireActiveMember(member, "place orders");
  }
  if (!self->mounted()) throw FriendlyMessageException(stillLoadingMessage);
  Ref ref = self->ref();
  std::optional<BusinessSettings> settings;
  // Filled for takeouts only. Each later use of `settings` stands behind a takeout test, and a new
  // use needs the same guard.
  if (takeout) settings = requireBusinessSettings(ref.read(knownBusinessSettingsProvider));

  // A copy, because staff can go on changing the draft during the awaits below. It is both what
  // gets stored and the base for finding what was added since.
  const OrderModel sent = self->current_.currentDraft;
  if (!sent.hasItems() || isBlankText(sent.tableId)) co_return std::nullopt;
  requireTextsWithinLimits(sent, confirmation);
  const std::shared_ptr<SalesRepository> repository = self->requireRepository();

  const TableModel table = sent.tableId == takeoutTableId ? TableModel::takeout() : requireTableOnPlan(ref, sent.tableId);
  const std::string room = co_await requireRoomNameOnPlan(ref, table);

  std::optional<TableSessionModel> visit;
  if (!takeout) {
    // Sessions still loading are waited for, so that an unfinished load is not taken for a table
    // without a visit.
    if (factState(ref.read(tableSessionProvider)) != FactState::known) co_await awaitKnown(ref, tableSessionProvider);
    visit = ref.read(tableSessionProvider.notifier())->sessionForOrder(table.id);
  }

  // Read once, after the waits, so the submit time and the print request time are the same
  // instant.
  const Instant now = Clock::current().now();
  OrderModel order = sent;
  // A takeout has no visit, so it goes to the repository with an empty session id and no shift id.
  order.sessionId = visit ? visit->id : std::string();
  order.shiftId = visit ? visit->shiftId : std::nullopt;
  order.status = takeout ? OrderStatus::paid : OrderStatus::submitted;
  order.fulfilment = takeout ? std::optional<Fulfilment>(Fulfilment::placed) : std::nullopt;
  order.submittedAt = now;
  order.tableName = table.name;
  order.tableLocation = room;
  order.printStatus = OrderPrintStatus::pending;
  order.printRequestedAt = now;
  // A new ticket starts as pending with no claim, completion or error on it, whatever the draft
  // carried.
  order.printingStartedAt.reset();
  order.printedAt.reset();
  order.printClaimedByDeviceId.reset();
  order.printCompletedByDeviceId.reset();
  order.printError.reset();
  order.takeoutType = confirmation.takeoutType;
  order.customerName = trimmedOrNone(confirmation.customerName);
  order.customerPhone = trimmedOrNone(confirmation.customerPhone);
  order.deliveryAddress = trimmedOrNone(confirmation.deliveryAddress);
  // The place id is kept only beside an address; a blank address drops it too.
  order.placeId = order.deliveryAddress ? trimmedOrNone(confirmation.placeId) : std::nullopt;
  // A discount of 120 becomes 100 and a fee of -5 becomes 0. finiteOrZero has to come first, since
  // NaN would pass through both clamp and max unchanged. It also turns an infinite discount into
  // 0, not 100.
  order.discountPercent = std::clamp(finiteOrZero(confirmation.discountPercent), 0.0, 100.0);
  order.deliveryFee = std::max(finiteOrZero(confirmation.deliveryFee), 0.0);
  order.bagCount = takeout && confirmation.bagCount > 0 ? confirmation.bagCount : 0;
  // Uses the bag count already set above, where a negative count became 0. A negative price per
  // bag counts as 0 as well.
  order.bagFee = takeout ? ChargeBreakdown::bagFeeFor(order.bagCount, std::max(settings->bagFeePerBag, 0.0)) : 0.0;
  order.taxRate = takeout ? settings->taxRate : 0.0;
  order.createdByUid = ref.read(currentUidProvider)();
  order.createdByName = ref.read(currentActorNameProvider)();
  order.paymentMethod = takeout ? confirmation.paymentMethod : std::nullopt;
  order.cashReceived.reset();
  if (takeout && confirmation.paymentMethod) {
    // Pence become major units: 1250 is stored as 12.5. Without a stamped amount the field stays
    // empty.
    if (auto pence = stampedCashReceivedPence(*confirmation.paymentMethod, confirmation.cashReceivedPence))
      order.cashReceived = double(*pence) / 100.0;
  }

  OrderModel result;
  if (takeout) {
    result = co_await repository->writeTakeoutOrder(order);
  } else {
    auto sessions = ref.read(tableSessionProvider.notifier());
    // `visit` is always set on this branch. The returned order takes its shift id from the session
    // that attachOrder gives back, not from the visit read before the wait.
    const TableSessionModel stored = co_await sessions->attachOrder(order, *visit);
    result = order;
    result.shiftId = stored.shiftId;
  }

  // Dishes tapped while the order was being stored stay on the next draft; a draft replaced
  // meanwhile (cleared, or sent by another tap) or a notifier of another file is left alone.
  if (self->repository_ == repository && self->current_.currentDraft.id == sent.id) {
    const OrderModel latest = self->current_.currentDraft;
    // The next draft takes the table from the latest draft, not the sent one, as it may have
    // changed during the wait. Apart from that, only the added lines are carried over.
    OrderModel next = newDraftOrder(latest.tableId);
    next.items = linesAddedSince(sent, latest);
    self->current_.currentDraft = std::move(next);
    self->emit();
  }

  // Compared with the settings read before the write: with a default of 3.00, an order at 3.00
  // saves nothing and one at 4.50 is remembered.
  if (confirmation.takeoutType == TakeoutType::delivery && result.deliveryFee != settings->deliveryFee &&
      self->mounted()) {
    DeliveryFeeMemory memory;
    // The order is already stored by now. A throw here would make it look unsent, so it is caught
    // and reported.
    try {
      memory = self->ref().read(deliveryFeeMemoryProvider);
    } catch (...) {
      ErrorReporter::report(std::current_exception(), QString(), QStringLiteral("save delivery fee default"));
    }
    if (memory) {
      auto remembering = rememberDeliveryFeeQuietly(std::move(memory), result.deliveryFee);
    }
  }
  co_return result;
}

// Stored orders.

QCoro::Task<VoidPrintOutcome> OrderFlowNotifier::voidOrder(OrderModel order, std::string reason) {
  // Not read again, but it keeps the notifier alive in the coroutine's frame until the write is
  // done.
  auto self = shared_from_this();
  auto repository = requireRepository();
  const MemberValue member = live_->member ? live_->member() : MemberValue::loading();
  std::optional<std::string> actorName;
  std::optional<std::string> actorUid;
  // Without a mounted notifier the actor's name and uid stay empty and the void still goes on.
  if (mounted()) {
    actorName = ref().read(currentActorNameProvider)();
    actorUid = ref().read(currentUidProvider)();
  }
  co_return co_await voidOrderAs(repository, std::move(actorName), member, order.id, std::move(reason),
                                 std::move(actorUid));
}

QCoro::Task<void> OrderFlowNotifier::setTakeoutFulfilment(OrderModel order, Fulfilment fulfilment) {
  auto self = shared_from_this();
  auto repository = requireRepository();
  const MemberValue member = live_->member ? live_->member() : MemberValue::loading();
  // Only the order's id is handed over, so other fields of a caller's older copy have no effect on
  // the write.
  co_await setTakeoutFulfilmentAs(repository, member, order.id, fulfilment);
}

void OrderFlowNotifier::requireCanManageTickets() const {
  // A notifier that has not been built yet, or whose reader is empty, counts as a member still
  // loading.
  requireActiveMember(live_ && live_->member ? live_->member() : MemberValue::loading(), "manage kitchen tickets");
}

QCoro::Task<void> OrderFlowNotifier::requestPrint(OrderModel order) {
  auto self = shared_from_this();
  requireCanManageTickets();
  // A blank id ends quietly, but only after the member check, so a refused member hears of it
  // either way.
  if (isBlankText(order.id)) co_return;
  // Only a new print is refused for a voided order; cancelPrintJob and clearPrintState make no
  // such check and can still tidy its ticket.
  if (order.status == OrderStatus::cancelled) throw FriendlyMessageException(kVoidedTicketMessage);
  requireFiled(order);
  auto repository = requireRepository();
  if (!mounted()) throw FriendlyMessageException(stillLoadingMessage);
  Ref ref = this->ref();
  AsyncValue<std::chrono::seconds> timeout = ref.read(orderStaleClaimTimeoutProvider);
  // Only a loading time-out is waited for. One that has already failed goes straight to
  // requireKnown.
  if (factState(timeout) == FactState::loading) timeout = co_await awaitAnswered(ref, orderStaleClaimTimeoutProvider);
  const std::chrono::seconds stale = requireKnown(timeout);
  std::vector<OrderModel> orders{order};
  // The setting is in seconds and the repository takes microseconds, so 60 s is passed as
  // 60,000,000.
  co_await repository->requestPrint(std::move(orders), std::chrono::duration_cast<std::chrono::microseconds>(stale));
}

QCoro::Task<void> OrderFlowNotifier::cancelPrintJob(OrderModel order) {
  auto self = shared_from_this();
  requireCanManageTickets();
  if (isBlankText(order.id)) co_return;
  requireFiled(order);
  std::vector<OrderModel> orders{order};
  co_await requireRepository()->cancelPrintJobs(std::move(orders));
}

QCoro::Task<void> OrderFlowNotifier::clearPrintState(OrderModel order) {
  auto self = shared_from_this();
  requireCanManageTickets();
  if (isBlankText(order.id)) co_return;
  requireFiled(order);
  co_await requireRepository()->clearPrintState(order);
}

QCoro::Task<void> OrderFlowNotifier::markPrintCompleted(OrderModel order) {
  auto self = shared_from_this();
  requireCanManageTickets();
  if (isBlankText(order.id)) co_return;
  requireFiled(order);
  co_await requireRepository()->markPrintCompleted(order, "manual_override");
}

QCoro::Task<void> OrderFlowNotifier::cancelAllPendingPrintJobs() {
  // No single order is named here, so the blank id and business day checks of the other print
  // actions do not apply.
  auto self = shared_from_this();
  requireCanManageTickets();
  co_await requireRepository()->cancelPendingPrintJobs();
}

// Live list.

void OrderFlowNotifier::cancelAll() {
  if (!live_) return;
  // Both counters move before the subscriptions are cancelled, so an answer that still arrives
  // carries an old number and is dropped. The lists are emptied as well, and publish() then waits
  // for new ones. current_ is not touched, so what is on show stays.
  ++live_->generation;
  ++live_->todayGeneration;
  live_->today.cancel();
  live_->unpaid.cancel();
  live_->uncollected.cancel();
  live_->todayList.reset();
  live_->unpaidList.reset();
  live_->uncollectedList.reset();
  live_->lastMerge.reset();
}

StreamSubscription<SharedList<OrderModel>> OrderFlowNotifier::listenTo(const Stream<SharedList<OrderModel>>& stream,
                                                                       Source source, std::uint64_t generation) {
  // The stream holds the notifier weakly and each callback carries the generation it was started
  // with, which received() and failed() compare with the current one.
  std::weak_ptr<OrderFlowNotifier> weak = weak_from_this();
  return stream.listen(
      [weak, source, generation](const SharedList<OrderModel>& orders) {
        if (auto self = weak.lock()) self->received(source, generation, orders);
      },
      [weak, source, generation](const CaughtError& error) {
        if (auto self = weak.lock()) self->failed(source, generation, error);
      });
}

void OrderFlowNotifier::subscribeAll() {
  if (!repository_) return;
  cancelAll();
  subscribeToday();
  // Read after cancelAll() has raised it; a value taken earlier would make each answer of this
  // round look outdated.
  const std::uint64_t generation = live_->generation;
  auto unpaid = listenTo(repository_->watchSubmittedOrders("order sync (unpaid)"), Source::unpaid, generation);
  // A stream that answers while it is being listened to can set off another round. live_ then
  // holds the newer subscription, which this one must not overwrite.
  if (live_->generation == generation) live_->unpaid = std::move(unpaid);
  auto uncollected =
      listenTo(repository_->watchUncollectedTakeout("order sync (uncollected takeout)"), Source::uncollected, generation);
  if (live_->generation == generation) live_->uncollected = std::move(uncollected);
}

void OrderFlowNotifier::subscribeToday() {
  // Raises only today's counter, so the unpaid and uncollected subscriptions go on and their
  // answers still count.
  ++live_->todayGeneration;
  live_->today.cancel();
  // With no list for today, publish() holds back, and the earlier merged list stays on show until
  // the new day's orders arrive.
  live_->todayList.reset();
  if (!dayId_) {
    // With no open day, today's list is known to be empty. It must be set, or unpaid and
    // uncollected orders would not be published while closed.
    live_->todayList = SharedList<OrderModel>{};
    publish();
    return;
  }
  const std::uint64_t generation = live_->todayGeneration;
  auto today = listenTo(repository_->watchOrders(*dayId_, "order sync"), Source::today, generation);
  if (live_->todayGeneration == generation) live_->today = std::move(today);
}

void OrderFlowNotifier::received(Source source, std::uint64_t generation, const SharedList<OrderModel>& orders) {
  std::optional<SharedList<OrderModel>>* list = nullptr;
  switch (source) {
    case Source::today:
      // Today's answers have their own counter: after a switch from 4 to 5, one still carrying 4
      // is dropped, while the other two sources are not affected.
      if (generation != live_->todayGeneration) return;
      list = &live_->todayList;
      break;
    case Source::unpaid:
      if (generation != live_->generation) return;
      list = &live_->unpaidList;
      break;
    case Source::uncollected:
      if (generation != live_->generation) return;
      list = &live_->uncollectedList;
      break;
  }
  // Every write to the orders table reads all three lists again; one that reads as before
  // would publish the same merged list.
  if (*list && **list == orders) return;
  *list = orders;
  publish();
}

void OrderFlowNotifier::failed(Source source, std::uint64_t generation, const CaughtError& error) {
  const std::uint64_t current = source == Source::today ? live_->todayGeneration : live_->generation;
  // An error of a cancelled round is dropped before the report, so switching days or resubscribing
  // does not file stale failures.
  if (generation != current) return;
  ErrorReporter::report(error.error, QString::fromStdString(error.stack),
                        QString::fromLatin1(reportContextOf(static_cast<int>(source))));
  // Once a list is known, a stream error is only reported and the list stays on show. The error
  // state is for when there is nothing to show.
  if (current_.confirmedOrders.hasValue()) return;
  current_.confirmedOrders = ConfirmedOrders::error(error);
  emit();
}

void OrderFlowNotifier::publish() {
  // Waits for all three lists, so a partial merge, such as today's orders without older unpaid
  // ones, is not shown.
  if (!live_->todayList || !live_->unpaidList || !live_->uncollectedList) return;
  const SharedList<OrderModel>& today = *live_->todayList;
  const std::initializer_list<const std::vector<OrderModel>*> others{&live_->unpaidList->vector(),
                                                                     &live_->uncollectedList->vector()};
  auto& last = live_->lastMerge;
  // Compares shared storage, not contents. The copy kept in LastMerge shares the same orders, and
  // so the id views made from `today` remain valid.
  if (!last || !last->today.sharesWith(today)) last = LastMerge{today, sortedIdsOf(today), std::nullopt};
  const auto addsNothing = [&] {
    for (const auto* list : others)
      for (const auto& order : *list)
        if (!hasSortedId(last->todayIds, order.id)) return false;
    return true;
  };
  // With today {A, B}, unpaid going from {A, B} to {B} reuses the last merge. An unpaid C forces a
  // new one, and so does the round after it, because the stored merge then holds an order that may
  // have gone.
  if (!last->merged || !last->merged->addedNone || !addsNothing())
    last->merged = mergeOrderLists(today, last->todayIds, others);
  current_.confirmedOrders = ConfirmedOrders::data(last->merged->orders);
  emit();
}

void OrderFlowNotifier::switchShift(std::optional<std::string> dayId) {
  // The same day again must not restart the subscription, which would empty today's list and read
  // it anew.
  if (dayId == dayId_) return;
  dayId_ = std::move(dayId);
  // Before a repository is bound, the day is only remembered.
  if (repository_ && live_) subscribeToday();
}

void OrderFlowNotifier::resubscribe() {
  // Only a list that is not known, such as one in error, goes back to loading.
  if (!current_.confirmedOrders.hasValue()) {
    current_.confirmedOrders = ConfirmedOrders::loading();
    emit();
  }
  subscribeAll();
}

}  // namespace quorvel
