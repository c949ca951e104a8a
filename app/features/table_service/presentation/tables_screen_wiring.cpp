// The Tables page in the running app: the floor read from the window's provider container, the
// member's "tablesWrite" switch, the table details dialog, the room prompts, the router.
#include "features/table_service/presentation/tables_screen_model.h"

#include "features/table_service/presentation/table_details_model.h"

#include "core/providers/known.h"
#include "core/routes/app_routes.h"
#include "features/auth/providers/member_providers.h"
#include "features/orders/providers/order_providers.h"
#include "features/tables/providers/floor_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/confirmation_dialog.h"

#include <QTimer>

namespace quorvel {

namespace {

// Gives null once the screen is destroyed, since the QPointer clears itself, and also while the
// screen has no container. Callers must test the result on each use and not keep it.
ProviderContainer* wiringContainerOf(const QPointer<TablesScreenModel>& screen) {
  return screen ? screen->container() : nullptr;
}

// Joins the two reads first, so a plan is built only when tables and rooms are both known;
// otherwise requireKnown throws and no half-filled plan gets out.
FloorPlan wiringLivePlan(ProviderContainer& container) {
  auto [tables, rooms] = requireKnown(bothKnown(container.read(floorTablesProvider), container.read(tableRoomsProvider)));
  return FloorPlan{std::move(tables), std::move(rooms)};
}

// Throws where the container is gone instead of returning null, which lets the id hooks
// dereference the result directly.
std::shared_ptr<TableNotifier> wiringTables(const QPointer<TablesScreenModel>& screen) {
  ProviderContainer* container = wiringContainerOf(screen);
  if (!container) throw FriendlyMessageException("Still loading. Try again.");
  return container->read(tableProvider.notifier());
}

// The notifier is held by the coroutine's own frame for as long as the work runs.
QCoro::Task<void> wiringCheckDeletable(std::shared_ptr<TableNotifier> tables, TableModel table) {
  auto checking = tables->checkDeletable(std::move(table));
  co_await std::move(checking);
}

// Both parameters are taken by value, so the notifier and the changes stay alive across the wait
// even if the screen closes meanwhile.
QCoro::Task<void> wiringSave(std::shared_ptr<TableNotifier> tables, FloorPlanChanges changes) {
  auto saving = tables->saveFloorPlan(std::move(changes));
  co_await std::move(saving);
}

QCoro::Task<bool> wiringShowDetails(QPointer<QQuickItem> view, std::string tableId, bool pay) {
  auto showing = showAppDialog(view, {QStringLiteral("Quorvel.TableService"), QStringLiteral("TableDetailsDialog")},
                               QVariantMap{{QStringLiteral("tableId"), QString::fromStdString(tableId)},
                                           {QStringLiteral("autoStartPayment"), pay}});
  const std::optional<QVariant> answer = co_await std::move(showing);
  // A dialog closed without an answer gives no value and counts as false, as does any answer other
  // than TakeOrder.
  co_return answer && answer->toInt() == TableDetailsModel::TakeOrder;
}

QCoro::Task<bool> wiringAskDraftMove(QPointer<QQuickItem> view, DraftMoveQuestion question) {
  auto asking = showAppDialog(view, {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppConfirmationDialog")},
                              QVariantMap{{QStringLiteral("title"), question.title},
                                          {QStringLiteral("message"), question.message},
                                          {QStringLiteral("confirmLabel"), question.confirmLabel},
                                          {QStringLiteral("cancelLabel"), question.cancelLabel},
                                          {QStringLiteral("icon"), question.icon},
                                          {QStringLiteral("risky"), question.risky}});
  const std::optional<QVariant> answer = co_await std::move(asking);
  // No answer counts as a refusal, so the draft is moved only on an explicit yes.
  co_return answer && answer->toBool();
}

// Ends quietly when the screen or its container is gone, unlike the notifier hooks, which throw.
QCoro::Task<void> wiringOpenOrder(QPointer<TablesScreenModel> screen, std::string tableId) {
  ProviderContainer* container = wiringContainerOf(screen);
  if (!container) co_return;
  // The view is looked up when the question is asked, not when the order starts opening, because
  // the screen may have gone in between.
  AskDraftMove ask = [screen](DraftMoveQuestion question) {
    return wiringAskDraftMove(QPointer<QQuickItem>(viewOf(screen)), std::move(question));
  };
  // The fourth argument reads the QPointer at each call, so it turns false as soon as the screen
  // is destroyed.
  auto opening = openOrderFor(*container, std::move(tableId), std::move(ask), [screen] { return !screen.isNull(); },
                              [](QString route) { appRouter().navigate(route); });
  co_await std::move(opening);
}


}  // namespace

// The container argument is unused: the hooks that need one find it through the screen when they
// run, so they hold no reference that could dangle.
TablesScreenHooks tablesScreenHooksFor(ProviderContainer&, QPointer<TablesScreenModel> screen) {
  TablesScreenHooks hooks;
  hooks.livePlan = [screen] {
    ProviderContainer* container = wiringContainerOf(screen);
    if (!container) throw FriendlyMessageException("Still loading. Try again.");
    return wiringLivePlan(*container);
  };
  hooks.newTableId = [screen] { return wiringTables(screen)->newTableId(); };
  hooks.newRoomId = [screen] { return wiringTables(screen)->newRoomId(); };
  // This lambda is not a coroutine, so a missing container throws from the hook call itself,
  // before there is a task to await.
  hooks.checkDeletable = [screen](TableModel table) {
    return wiringCheckDeletable(wiringTables(screen), std::move(table));
  };
  hooks.saveFloorPlan = [screen](FloorPlanChanges changes) {
    return wiringSave(wiringTables(screen), std::move(changes));
  };
  hooks.showTableDetails = [screen](std::string tableId, bool pay) {
    return wiringShowDetails(QPointer<QQuickItem>(viewOf(screen)), std::move(tableId), pay);
  };
  hooks.openOrderFor = [screen](std::string tableId) { return wiringOpenOrder(screen, std::move(tableId)); };
  hooks.navigate = [](QString location) { appRouter().navigate(location); };
  hooks.location = [] { return appRouter().locationText(); };
  return hooks;
}

void TablesScreenModel::componentComplete() {
  // With `this` as the timer's context, the call is dropped if the screen is destroyed before the
  // event loop reaches it.
  ScreenModel::componentComplete();
  // The deep link opens after the first frame, once per screen.
  QTimer::singleShot(0, this, [this] { runDeepLink(); });
}

void TablesScreenModel::start(ProviderContainer& container) {
  // Hooks handed in through useHooks win; the running app's are set before the first read, so they
  // are in place when it redraws.
  if (!hooksGiven_) hooks_ = tablesScreenHooksFor(container, QPointer<TablesScreenModel>(this));
  readFloor();
}

void TablesScreenModel::readFloor() {
  ProviderContainer* now = container();
  if (!now) return;
  const auto member = now->read(currentMemberProvider);
  // A member still loading, failed or absent gives false, so editing stays off until the
  // permission is known.
  mayEdit_ = factState(member) == FactState::known && member.value() && member.value()->can("tablesWrite");
  const auto both = bothKnown(now->read(floorTablesProvider), now->read(tableRoomsProvider));
  // The fact carries only the loading, error or ready state; `true` merely marks ready, and the
  // plan itself travels through `live_`.
  showAsyncValue(*fact_, both, [](const auto&) { return QVariant(true); });
  // While either half is loading or failed, `live_` keeps the last plan read instead of being
  // emptied.
  if (factState(both) == FactState::known) {
    const auto& [tables, rooms] = both.value();
    live_ = FloorPlan{tables, rooms};
    // The cached view was derived from the old plan, so it must be dropped before the redraw
    // below.
    shown_.reset();
  }
  refresh();
}

void TablesScreenModel::retry() {
  if (ProviderContainer* now = container()) retryFloor(*now);
}

}  // namespace quorvel
