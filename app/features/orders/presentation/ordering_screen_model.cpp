/*
 * Holds the state of an ordering screen: it reads tables, visits, the menu and the draft order
 * from the provider container and turns them into row lists, prompts and flags. rebuild() is the
 * full pass; it stores what it read in members, then calls refilter() for the dish grid and chips
 * and rebuildSummary() for the order side. A search or chip tap runs refilter() alone. Taps go
 * back to the order notifier, and the rows follow when rebuild() next reads the draft. Work that
 * waits on a dialog or a save runs in coroutines, which keep their own copies and a QPointer to
 * the model, because the screen may be gone when they resume.
 */
#include "features/orders/presentation/ordering_screen_model.h"

#include "core/format/bidi_isolate.h"
#include "core/format/text_limits.h"
#include "core/data/business/business_settings_provider.h"
#include "core/format/clock_format.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "core/routes/app_routes.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_notifiers.h"
#include "features/menu/providers/menu_providers.h"
#include "core/format/money.h"
#include "features/orders/presentation/dish_tile_list.h"
#include "shared/widgets/void_feedback.h"
#include "features/orders/providers/item_sales_provider.h"
#include "features/orders/providers/order_providers.h"
#include "shared/widgets/payment_controls.h"
#include "core/sales_domain/takeout_ticket.h"
#include "core/sales_domain/takeout_result.h"
#include "features/tables/models/open_sessions.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_session_provider.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/confirmation_dialog.h"

#include <QQuickWindow>
#include <QVariantMap>

namespace quorvel {

namespace {

const QString kSendFailure = QStringLiteral("Couldn't send the order. Try again.");
const QString kFavouriteFailure = QStringLiteral("Couldn't update Favourites. Try again.");

// The parameters are taken by value because they must live in the coroutine's frame: a reference
// could dangle once the dialog suspends it. A dialog closed without an answer, or one that answers
// with another type, gives nullopt.
QCoro::Task<std::optional<DishChoicesResult>> askDishChoicesOn(QPointer<QQuickItem> view, MenuItemModel dish,
                                                               std::optional<MenuCategoryModel> category) {
  QVariantMap properties;
  properties.insert(QStringLiteral("dish"), QVariant::fromValue(dish));
  // A missing category goes in as an invalid QVariant, so the dialog can tell "no category" from a
  // category with empty fields.
  properties.insert(QStringLiteral("category"), category ? QVariant::fromValue(*category) : QVariant());
  const std::optional<QVariant> answer =
      co_await showAppDialog(view, {QStringLiteral("Quorvel.Orders"), QStringLiteral("DishChoicesDialog")}, std::move(properties));
  if (!answer || !answer->canConvert<DishChoicesResult>()) co_return std::nullopt;
  co_return answer->value<DishChoicesResult>();
}

QCoro::Task<std::optional<TakeoutResult>> askTakeoutOn(QPointer<QQuickItem> view, QUrl dialog,
                                                       BusinessSettings settings) {
  QVariantMap properties;
  properties.insert(QStringLiteral("openingDeliveryFee"), settings.deliveryFee);
  properties.insert(QStringLiteral("openingCountry"), QString::fromStdString(settings.countryName));
  const std::optional<QVariant> answer =
      co_await showAppDialog(view, std::move(dialog), std::move(properties));
  if (!answer) co_return std::nullopt;
  const QVariantMap map = answer->toMap();
  // toMap() gives an empty map for an answer that isn't a map, so such an answer counts as a
  // cancel, just like no answer at all.
  if (map.isEmpty()) co_return std::nullopt;
  co_return TakeoutResult::fromVariantMap(map);
}

QCoro::Task<bool> askMoveOn(QPointer<QQuickItem> view, DraftMoveQuestion question) {
  QVariantMap properties;
  properties.insert(QStringLiteral("title"), question.title);
  properties.insert(QStringLiteral("message"), question.message);
  properties.insert(QStringLiteral("confirmLabel"), question.confirmLabel);
  properties.insert(QStringLiteral("cancelLabel"), question.cancelLabel);
  properties.insert(QStringLiteral("icon"), question.icon);
  properties.insert(QStringLiteral("risky"), question.risky);
  const std::optional<QVariant> answer =
      co_await showAppDialog(view, {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppConfirmationDialog")}, std::move(properties));
  // Closing the question without an answer counts as a refusal, so the draft isn't moved by
  // accident.
  co_return answer && answer->toBool();
}

// Stores the prepared toggle in a shared slot, because the toast runner is given a task without a
// result. The shared pointer keeps the slot alive for whichever of the two coroutines finishes
// last.
QCoro::Task<void> prepareFavouriteInto(OrderingScreenModel::PrepareFavourite prepare, std::string dishId,
                                       std::shared_ptr<std::optional<FavouriteToggle>> out) {
  *out = co_await prepare(std::move(dishId));
}

// Shows local time, from the submission if there is one and otherwise from the creation of the
// order.
QString orderClock(const OrderModel& order) {
  return formatClock((order.submittedAt ? *order.submittedAt : order.createdAt).toLocalDateTime());
}

// Turns one stored order into display text. Two teas and a soup become "2x Tea, 1x Soup", with
// each name isolated so that a right-to-left name can't reorder the quantities and commas around
// it. The time after "Voided" is still that of submission or creation, not of the voiding. The
// total uses the tax rate stored with the order.
VisitOrderRow visitOrderRow(const OrderModel& order) {
  const bool voided = order.status == OrderStatus::cancelled;
  QStringList lines;
  for (const OrderItemModel& item : order.items)
    lines << QString::number(item.quantity) + QStringLiteral("x ") + isolated(QString::fromStdString(item.name));
  const QString note = QString::fromStdString(order.note).trimmed();
  const std::optional<std::string> voidSummary = order.voidSummary();
  return {QString::fromStdString(order.id),
          (voided ? QStringLiteral("Voided \u00B7 ") : QStringLiteral("Submitted at ")) + orderClock(order),
          order.chargesWithTaxRate(order.taxRate).total(),
          lines.join(QStringLiteral(", ")),
          note.isEmpty() ? QString() : QStringLiteral("Note: ") + isolated(note),
          voidSummary ? QString::fromStdString(*voidSummary) : QString(),
          voided,
          order};
}

// Pairs role names with getters and ends with the function that gives a chip its key. The names
// are plain strings, so the compiler won't notice when one is renamed here but not where a
// delegate uses it. The kind goes out as an int.
std::unique_ptr<RowList<MenuChip>> newChipList(QObject* parent) {
  return std::make_unique<RowList<MenuChip>>(
      std::vector<RowRole<MenuChip>>{
          {"key", [](const MenuChip& chip) { return QVariant(QString::fromStdString(chip.key)); }},
          {"label", [](const MenuChip& chip) { return QVariant(chip.label); }},
          {"kind", [](const MenuChip& chip) { return QVariant(int(chip.kind)); }},
          {"color", [](const MenuChip& chip) { return QVariant(chip.color); }},
          {"fill", [](const MenuChip& chip) { return QVariant(chip.fill); }},
          {"textColor", [](const MenuChip& chip) { return QVariant(chip.textColor); }},
          {"selected", [](const MenuChip& chip) { return QVariant(chip.selected); }}},
      [](const MenuChip& chip) { return QString::fromStdString(chip.key); }, parent);
}

std::unique_ptr<RowList<TableChoiceRow>> newTableChoiceList(QObject* parent) {
  return std::make_unique<RowList<TableChoiceRow>>(
      std::vector<RowRole<TableChoiceRow>>{
          {"tableId", [](const TableChoiceRow& row) { return QVariant(row.id); }},
          {"name", [](const TableChoiceRow& row) { return QVariant(row.name); }},
          {"status", [](const TableChoiceRow& row) { return QVariant(row.status); }},
          {"statusColor", [](const TableChoiceRow& row) { return QVariant(row.color); }},
          {"takeout", [](const TableChoiceRow& row) { return QVariant(row.takeout); }},
          {"current", [](const TableChoiceRow& row) { return QVariant(row.current); }}},
      [](const TableChoiceRow& row) { return row.id; }, parent);
}

std::unique_ptr<RowList<OrderLineRow>> newLineList(QObject* parent) {
  return std::make_unique<RowList<OrderLineRow>>(
      std::vector<RowRole<OrderLineRow>>{
          {"lineId", [](const OrderLineRow& row) { return QVariant(row.id); }},
          {"name", [](const OrderLineRow& row) { return QVariant(row.name); }},
          {"quantity", [](const OrderLineRow& row) { return QVariant(row.quantity); }},
          {"price", [](const OrderLineRow& row) { return QVariant(row.price); }},
          {"options", [](const OrderLineRow& row) { return QVariant(row.options); }},
          {"note", [](const OrderLineRow& row) { return QVariant(row.note); }},
          {"categoryColor", [](const OrderLineRow& row) { return QVariant(row.color); }},
          {"stripe", [](const OrderLineRow& row) { return QVariant(row.stripe); }}},
      [](const OrderLineRow& row) { return row.id; }, parent);
}

// Besides the display text, the order role carries the whole OrderModel, so a delegate can pass
// the order on without a look-up by id.
std::unique_ptr<RowList<VisitOrderRow>> newVisitOrderList(QObject* parent) {
  return std::make_unique<RowList<VisitOrderRow>>(
      std::vector<RowRole<VisitOrderRow>>{
          {"orderId", [](const VisitOrderRow& row) { return QVariant(row.id); }},
          {"header", [](const VisitOrderRow& row) { return QVariant(row.header); }},
          {"total", [](const VisitOrderRow& row) { return QVariant(row.total); }},
          {"lines", [](const VisitOrderRow& row) { return QVariant(row.lines); }},
          {"note", [](const VisitOrderRow& row) { return QVariant(row.note); }},
          {"voidSummary", [](const VisitOrderRow& row) { return QVariant(row.voidSummary); }},
          {"voided", [](const VisitOrderRow& row) { return QVariant(row.voided); }},
          {"order", [](const VisitOrderRow& row) { return QVariant::fromValue(row.order); }}},
      [](const VisitOrderRow& row) { return row.id; }, parent);
}

}  // namespace

// The menu as last read, with what a keystroke needs worked out once.
struct OrderingScreenModel::Menu {
  // Kept from one pass to the next as the value rebuild() compares with to see whether the dishes
  // changed.
  AsyncValue<std::vector<MenuItemModel>> available = AsyncValue<std::vector<MenuItemModel>>::loading();
  std::vector<MenuItemModel> dishes;
  // Must be rebuilt whenever dishes is reassigned: the search results made from it are pointers
  // into that vector.
  std::vector<SearchableDish> searchable;
  std::vector<DishTile> tiles;  // parallel to dishes
  std::uint64_t dishesVersion = 0;  // a new list of dishes gets a new version
  // Gives a dish's position, which is valid for both dishes and tiles. If an id occurs twice, the
  // first position wins, because emplace leaves an existing entry alone.
  std::map<std::string, std::size_t> indexById;
  // True once the dishes are known and the categories are no longer loading; categories that
  // failed don't hold it back.
  bool known = false;
  bool categoriesFailed = false;
  // Empty while the categories are loading or have failed, which differs from a loaded list that
  // has no entries.
  std::optional<std::vector<MenuCategoryModel>> categories;
  std::map<std::string, MenuCategoryModel> byId;
  bool hasUncategorised = false;
  bool wholeMenuKnownEmpty = false;
  std::set<std::string> favourites;
  // Follows the live ranking and feeds the tiles, whereas snapshotTop follows the ranking
  // remembered at the last tap on the popular chip and feeds the filter.
  std::set<std::string> topPopularSet;
  bool hasPopular = false;
  std::vector<std::string> snapshotTop;  // the popular snapshot's first 12 dishes on sale

  // Keeps the snapshot's order and skips ids that aren't among the available dishes. The limit
  // counts dishes kept, not ids read: with a, b, c and b unavailable, the result is a, c, and the
  // next id can still fill the gap. It reads indexById, so that map has to be up to date first.
  void takeSnapshot(const std::vector<std::string>& snapshot) {
    snapshotTop.clear();
    for (const std::string& id : snapshot) {
      if (snapshotTop.size() == kTopPopularCount) break;
      if (indexById.count(id)) snapshotTop.push_back(id);
    }
  }
};

// Tables and menu start as loading until the first rebuild(). The visit's orders start as known,
// because without a visit there is nothing to wait for. The lists have this object as parent;
// members go before QObject deletes its children, and a destroyed child leaves its parent, so no
// list is deleted twice.
OrderingScreenModel::OrderingScreenModel(QObject* parent)
    : ScreenModel(parent),
      menu_(std::make_unique<Menu>()),
      chips_(newChipList(this)),
      tableChoices_(newTableChoiceList(this)),
      lines_(newLineList(this)),
      visitOrders_(newVisitOrderList(this)),
      dishes_(new DishTileList(this)) {
  tablesFact_.setLoading();
  menuFact_.setLoading();
  visitOrdersFact_.setKnown(true);
  go_ = [](QString route) { appRouter().navigate(route); };
}

// Defined here because destroying menu_ needs the complete Menu type, which is defined in this
// source.
OrderingScreenModel::~OrderingScreenModel() = default;

// Gives a pointer for immediate use, or null without a container. The shared_ptr from read() is
// dropped on return, so code that has to keep the notifier across a co_await takes its own
// shared_ptr, as runConfirm() does.
OrderFlowNotifier* OrderingScreenModel::flow() const {
  ProviderContainer* found = container();
  return found ? found->read(orderControllerProvider.notifier()).get() : nullptr;
}

// The opening steps run on the first call; a later call goes straight to rebuild(), so an open or
// closed selector and a half-typed note stay as they are.
void OrderingScreenModel::start(ProviderContainer& container) {
  if (!opened_) {
    // The selector starts open for a draft without a table; the note field takes the draft's note.
    opened_ = true;
    const OrderModel draft = container.read(currentOrderProvider);
    selectorOpen_ = QString::fromStdString(draft.tableId).trimmed().isEmpty();
    noteText_ = QString::fromStdString(draft.note);
    // Set before rebuild(), whose id comparison then finds the same draft and doesn't replace the
    // note a second time.
    draft_ = draft;
    Q_EMIT noteReplaced();
    Q_EMIT noteErrorChanged();
  }
  rebuild();
}

// The steps build on one another: the tables decide the draft's table and visit, the dishes feed
// the index, the index feeds the popular snapshot, and the tiles need categories, colours,
// popularity and favourites.
void OrderingScreenModel::rebuild() {
  ProviderContainer* found = container();
  if (!found) return;
  const OrderModel draft = found->read(currentOrderProvider);
  if (draft.id != draft_.id) {
    // A new draft (sent or cleared): the note field takes its note; edits of one draft never do.
    noteText_ = QString::fromStdString(draft.note);
    Q_EMIT noteReplaced();
    Q_EMIT noteErrorChanged();
  }
  draft_ = draft;

  // Tables and visits are taken as a pair, so a table isn't shown with a status worked out from
  // missing visits.
  const auto floor = bothKnown(found->read(tableProvider), found->read(tableSessionProvider));
  showAsyncValue(tablesFact_, floor, [](const auto&) { return QVariant(true); });
  if (factState(floor) == FactState::known) {
    tables_ = floor.value().first;
    const std::vector<TableSessionModel>& visits = floor.value().second;
    openByTable_ = openSessionsByTable(visits);
    draftTable_ = draftTableOf(draft_.tableId, tables_);
    visit_ = draft_.tableId.empty() ? std::nullopt : activeSessionForTable(visits, draft_.tableId);
  } else {
    // All four are dropped together while the pair is loading or failed. With draftTable_ empty,
    // canConfirm() is false, so no order goes out to a table that can't be confirmed.
    tables_.clear();
    openByTable_.clear();
    draftTable_.reset();
    visit_.reset();
  }
  reserved_ = found->read(reservedTablesProvider);
  colours_ = found->read(categoryColorsProvider);

  // The menu value: a failed category list never hides the dishes; a loading one holds them.
  Menu& menu = *menu_;
  const auto available = found->read(availableMenuItemsProvider);
  const auto categories = found->read(menuCategoriesProvider);
  const FactState categoriesState = factState(categories);
  menu.categoriesFailed = categoriesState == FactState::failed;
  const FactState availableState = factState(available);
  // Failed dishes win over loading categories. Known dishes with loading categories give loading,
  // and known dishes with failed categories give known.
  if (availableState == FactState::failed) {
    menuFact_.setFailed(available.error().error);
  } else if (availableState == FactState::loading || categoriesState == FactState::loading) {
    menuFact_.setLoading();
  } else {
    menuFact_.setKnown(true);
  }
  menu.known = availableState == FactState::known && categoriesState != FactState::loading;
  // Must be worked out before menu.available is overwritten below. A missing value on either side
  // counts as a change; two equal lists keep the dishes, their search data and their version.
  const bool dishesChanged = !(available.hasValue() && menu.available.hasValue() &&
                               available.value() == menu.available.value());
  menu.available = available;
  if (dishesChanged) {
    menu.dishes = available.hasValue() ? available.value() : std::vector<MenuItemModel>{};
    menu.searchable = searchableDishes(menu.dishes);
    ++menu.dishesVersion;
    menu.indexById.clear();
    for (std::size_t i = 0; i < menu.dishes.size(); ++i) menu.indexById.emplace(menu.dishes[i].id, i);
  }
  menu.categories.reset();
  menu.byId.clear();
  if (categoriesState == FactState::known) {
    menu.categories = std::vector<MenuCategoryModel>(categories.value().begin(), categories.value().end());
    for (const MenuCategoryModel& category : *menu.categories) menu.byId.emplace(category.id, category);
  }
  // Looked for only when the categories are loaded. While they are loading or failed, byId is
  // empty and each dish would seem to have no category.
  menu.hasUncategorised = false;
  if (menu.categories) {
    for (const MenuItemModel& dish : menu.dishes)
      if (!menu.byId.count(dish.categoryId)) {
        menu.hasUncategorised = true;
        break;
      }
  }
  // Taken from the whole menu and not from the available dishes, so a menu with nothing available
  // right now isn't reported as empty. Loading and failure leave this false.
  const auto whole = found->read(menuProvider);
  menu.wholeMenuKnownEmpty = factState(whole) == FactState::known && whole.value().empty();
  const auto favourites = found->read(staffFavouriteIdsProvider);
  // Favourites that are loading or failed become an empty set, so the menu appears without them
  // and doesn't wait.
  menu.favourites = favourites.hasValue() ? favourites.value() : std::set<std::string>{};
  const std::vector<std::string> ranked = found->read(popularItemIdsProvider);
  menu.hasPopular = hasPopular(ranked, available);
  menu.topPopularSet = topPopularIdSet(ranked, available);
  // Applies the ranking remembered at the last tap to the new index: the order stays as it was,
  // while dishes that are no longer available drop out.
  menu.takeSnapshot(popularSnapshot_);
  // Null stands for failed categories. An empty map would instead look like a menu that has none.
  const auto* byId = menu.categoriesFailed ? nullptr : &menu.byId;
  menu.tiles.clear();
  menu.tiles.reserve(menu.dishes.size());
  CategoryLooks looks;
  // Rebuilt on each pass, even for unchanged dishes, since colours, favourites or popularity may
  // have changed. The tiles go in the order of the dishes because refilter() and tapDish() use one
  // index for both.
  for (const MenuItemModel& dish : menu.dishes)
    menu.tiles.push_back(dishTile(dish, byId, colours_, menu.topPopularSet, menu.favourites, &looks));
  chipsStale_ = true;

  // These two come last because they read the members set above.
  refilter();
  rebuildSummary();
}

// Works from members alone and reads no provider, so it is cheap enough to run on each change of
// the search text.
void OrderingScreenModel::refilter() {
  Menu& menu = *menu_;
  const std::vector<std::string>& topPopular = menu.snapshotTop;
  // The tapped key stays in chosenKey_, and the key in effect is worked out afresh, because the
  // snapshot it depends on can change between passes.
  effectiveKey_ = effectiveChipKey(chosenKey_, topPopular);
  const ChipFilter filter{effectiveKey_, &menu.favourites, &topPopular, menu.categoriesFailed ? nullptr : &menu.byId};
  std::vector<DishTile> tiles;
  std::vector<std::uint32_t> ranks;  // each tile's place in the menu, so the grid's diff needs no look-ups
  if (menu.known) {
    const std::vector<const MenuItemModel*> shown = shownDishes(menu.searchable, query_, filter);
    tiles.reserve(shown.size());
    ranks.reserve(shown.size());
    for (const MenuItemModel* dish : shown) {
      // The results point into menu.dishes, so the subtraction gives the position without a
      // search: a pointer to dishes[7] gives 7, which picks tiles[7] and becomes rank 7. A pointer
      // to a copy of the dish would make this undefined.
      const auto at = std::size_t(dish - menu.dishes.data());
      tiles.push_back(menu.tiles[at]);
      ranks.push_back(std::uint32_t(at));
    }
  }
  // Chips change with the menu, the colours or the chip in effect, never with the search.
  if (chipsStale_ || chipsKey_ != effectiveKey_) {
    // Categories that aren't loaded go in as null, and the chip for uncategorised dishes is held
    // back after a failure, when it can't be known which dishes lack one.
    std::vector<MenuChip> chips =
        menuChips(menu.categoriesFailed || !menu.categories ? nullptr : &*menu.categories,
                  menu.hasUncategorised && !menu.categoriesFailed, menu.hasPopular, effectiveKey_, colours_);
    chipsStale_ = false;
    chipsKey_ = effectiveKey_;
    chips_->replace(std::move(chips));
  }
  // Needs the filtered tiles, because whether any are left is part of the choice between the grid
  // and a prompt.
  body_ = menuBodyOf(tables_.empty(), draft_.tableId, draftTable_.has_value(), !tiles.empty(),
                     menu.wholeMenuKnownEmpty, query_, effectiveKey_);
  // A prompt takes the grid's place, so the list is emptied too. Without a chosen table, for
  // example, dishes may well have matched the filter but must not be offered.
  if (body_ != MenuBody::grid) {
    tiles.clear();
    ranks.clear();
  }
  // A rank means a place in one particular list of dishes. The version goes along because ranks
  // from two different lists can't be compared.
  dishes_->apply(std::move(tiles), std::move(ranks), menu.dishesVersion);
  Q_EMIT menuChanged();
}

// Refreshes the table choices, the draft's lines and the cards of the visit's orders, then sends
// one signal for them all.
void OrderingScreenModel::rebuildSummary() {
  ProviderContainer* found = container();
  if (!found) return;
  const std::string visitId = visit_ ? visit_->id : std::string();
  std::vector<VisitOrderRow> cards;
  if (visitId.empty()) {
    // Without a visit the old watch is dropped and the state is known, so the screen shows no
    // cards instead of waiting for orders that won't come.
    visitOrdersIn_.clear();
    visitOrdersFact_.setKnown(true);
  } else {
    // The provider depends on the visit, so the watch is set again on each pass before its value
    // is read. Until the orders are known, the cards stay empty and visitOrdersFact_ tells why.
    visitOrdersIn_.watch(ordersBySessionProvider(visitId));
    const auto& orders = visitOrdersIn_.value();
    showAsyncValue(visitOrdersFact_, orders, [](const auto&) { return QVariant(true); });
    if (factState(orders) == FactState::known)
      for (const OrderModel& order : orders.value()) cards.push_back(visitOrderRow(order));
  }
  tableChoices_->replace(tableChoiceRows());
  lines_->replace(lineRows());
  visitOrders_->replace(std::move(cards));
  Q_EMIT summaryChanged();
}

void OrderingScreenModel::setSearchQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  refilter();
}

// There is no default case, so a compiler that warns about unhandled enum values points here when
// a MenuBody is added.
QString OrderingScreenModel::promptTitle() const {
  switch (body_) {
    case MenuBody::addTable: return QStringLiteral("Add a table before taking orders");
    case MenuBody::chooseTable: return QStringLiteral("Choose a table to start ordering");
    case MenuBody::emptyMenu: return QStringLiteral("Add menu items before taking orders");
    case MenuBody::noFavourites: return QStringLiteral("No favourites yet");
    case MenuBody::noResults: return QStringLiteral("No items match. Try a different search or category.");
    case MenuBody::grid: break;
  }
  return {};
}

QString OrderingScreenModel::promptMessage() const {
  switch (body_) {
    case MenuBody::addTable: return QStringLiteral("Orders need a table.");
    case MenuBody::chooseTable: return QStringLiteral("Choose a table or takeout in Current Order.");
    case MenuBody::emptyMenu: return QStringLiteral("Your menu is empty.");
    case MenuBody::noFavourites:
      return QStringLiteral("Press and hold a menu item to add it to your Favourites. Only you see them.");
    default: break;
  }
  return {};
}

QString OrderingScreenModel::promptAction() const {
  if (body_ == MenuBody::addTable) return QStringLiteral("Go to Tables");
  if (body_ == MenuBody::emptyMenu) return QStringLiteral("Go to Menu");
  return {};
}

// Held back while the screen asks for a table, since no dishes are on view then.
QString OrderingScreenModel::categoriesWarning() const {
  const bool menuShown = body_ != MenuBody::addTable && body_ != MenuBody::chooseTable;
  return menuShown && menu_->categoriesFailed
             ? QStringLiteral("Couldn't load the categories. Some dishes may not ask all their choices.")
             : QString();
}

int OrderingScreenModel::headerKind() const {
  if (!draftTable_) return NoTableHeader;
  return draftTable_->isTakeout() ? TakeoutHeader : TableHeader;
}

QString OrderingScreenModel::headerTitle() const {
  if (!draftTable_) return QStringLiteral("Tap to choose table");
  return isolated(QString::fromStdString(draftTable_->name));
}

QString OrderingScreenModel::headerStatus() const {
  if (!draftTable_) return QStringLiteral("Step 1");
  return tableLookOf(*draftTable_, openByTable_, reserved_).status;
}

QColor OrderingScreenModel::headerColor() const {
  // The value is in alpha, red, green, blue order: opaque, with red 180, green 83 and blue 9.
  if (!draftTable_) return QColor::fromRgba(0xFFB45309);
  return tableLookOf(*draftTable_, openByTable_, reserved_).color;
}

// Takeout comes first as a table of its own, which is why one extra row is reserved. It remains
// the single choice while the tables are loading or failed.
std::vector<TableChoiceRow> OrderingScreenModel::tableChoiceRows() const {
  std::vector<TableChoiceRow> rows;
  rows.reserve(tables_.size() + 1);
  std::vector<TableModel> choices{TableModel::takeout()};
  choices.insert(choices.end(), tables_.begin(), tables_.end());
  for (const TableModel& table : choices) {
    const TableLook look = tableLookOf(table, openByTable_, reserved_);
    rows.push_back({QString::fromStdString(table.id), isolated(QString::fromStdString(table.name)), look.status, look.color,
                    table.isTakeout(), table.id == draft_.tableId});
  }
  return rows;
}

// Counts portions, not lines: two of one dish and one of another give 3. It is blank while the
// selector is open, as is visitLine().
QString OrderingScreenModel::countLine() const {
  if (!draftTable_ || selectorOpen_) return {};
  std::int64_t count = 0;
  for (const OrderItemModel& item : draft_.items) count += item.quantity;
  return itemCountLine(count);
}

// Counts the ids held by the visit, so the number is there even before the orders themselves have
// loaded.
QString OrderingScreenModel::visitLine() const {
  if (!visit_ || selectorOpen_) return {};
  return QStringLiteral("Orders on this table: ") + QString::number(visit_->orderIds.size());
}

// The missing table is tested first, so a draft that has items but no known table still asks for
// one.
QString OrderingScreenModel::emptyMessage() const {
  if (!draftTable_) return QStringLiteral("Select a table above to start adding items.");
  if (draft_.items.empty()) return QStringLiteral("No items added yet.");
  return {};
}

std::vector<OrderLineRow> OrderingScreenModel::lineRows() const {
  std::vector<OrderLineRow> rows;
  rows.reserve(draft_.items.size());
  for (const OrderItemModel& item : draft_.items) {
    QStringList options;
    for (const SelectedOptionModel& option : item.selectedOptions) options << QString::fromStdString(option.optionName);
    const QString note = QString::fromStdString(item.note).trimmed();
    // The line price is multiplied in pence and divided once at the end: 450 pence times 3 is
    // 1350, shown as 13.5. The stripe is off for a category that is blank after trimming. The
    // namespace on categoryStyleFor is needed because the member of the same name hides the free
    // function here.
    rows.push_back({QString::fromStdString(item.id), QString::fromStdString(item.name),
                    QString::number(item.quantity) + QStringLiteral("x"),
                    double(OrderItemModel::unitPencePriceFor(item.selectedOptions, item.basePrice) * item.quantity) / 100.0,
                    options, note.isEmpty() ? QString() : QStringLiteral("Note: ") + note,
                    quorvel::categoryStyleFor(item.category, colours_),
                    !QString::fromStdString(item.category).trimmed().isEmpty()});
  }
  return rows;
}

// sending_ blocks a second send while the first is under way. An over-long note blocks it as well,
// although editNote() has already stored that text in the draft.
bool OrderingScreenModel::canConfirm() const {
  return !draft_.items.empty() && draftTable_.has_value() && !sending_ && noteError().isEmpty();
}

// An empty string means the note fits. The text tested is that of the field, not the note in the
// draft.
QString OrderingScreenModel::noteError() const { return textTooLong(noteText_, textLimits::orderNote).value_or(QString()); }

QString OrderingScreenModel::clearMessage() const {
  return dishesOf({draft_}) + QStringLiteral(" will be removed. ") + QStringLiteral("This can't be undone.");
}

QColor OrderingScreenModel::categoryStyleFor(const QString& name) const {
  return quorvel::categoryStyleFor(name.toStdString(), colours_);
}

// Tapping the popular chip remembers the ranking of that moment, so the grid keeps its order while
// sales go on changing the live one. Tapping it again takes a new ranking; without a container the
// old one is used.
void OrderingScreenModel::tapChip(const QString& key) {
  chosenKey_ = key.toStdString();
  if (chosenKey_ == chip_keys::popular) {
    if (ProviderContainer* found = container()) popularSnapshot_ = found->read(popularItemIdsProvider);
    menu_->takeSnapshot(popularSnapshot_);
  }
  refilter();
}

// The pointer leads into menu_->dishes and holds until a rebuild() replaces that list. The
// coroutines therefore receive a copy of the dish.
const MenuItemModel* OrderingScreenModel::dishById(const std::string& id) const {
  const auto found = menu_->indexById.find(id);
  return found == menu_->indexById.end() ? nullptr : &menu_->dishes[found->second];
}

// Also gives nullopt while the categories are loading or failed, because byId is empty then.
std::optional<MenuCategoryModel> OrderingScreenModel::categoryOf(const MenuItemModel& dish) const {
  const auto found = menu_->byId.find(dish.categoryId);
  if (found == menu_->byId.end()) return std::nullopt;
  return found->second;
}

std::string OrderingScreenModel::categoryNameOf(const MenuItemModel& dish) const {
  const std::optional<MenuCategoryModel> category = categoryOf(dish);
  return category ? category->name : std::string();
}

// The seams' steps, made outside the coroutines that use them.
OrderingScreenModel::AskDishChoices OrderingScreenModel::choicesAsker() {
  if (askChoices_) return askChoices_;
  // Captures the view through a QPointer, which turns null if the view is destroyed, and doesn't
  // capture the model. The lambda isn't a coroutine itself: it passes its captures by value to
  // one, so it may be destroyed while the dialog is still open.
  return [view = QPointer<QQuickItem>(view())](MenuItemModel dish, std::optional<MenuCategoryModel> category) {
    return askDishChoicesOn(view, std::move(dish), std::move(category));
  };
}

OrderingScreenModel::AskTakeout OrderingScreenModel::takeoutAsker() {
  if (askTakeout_) return askTakeout_;
  // The dialog's address is copied now, so a later setTakeoutDialog() affects the next question
  // and not this one.
  return [view = QPointer<QQuickItem>(view()), dialog = takeoutDialog_](BusinessSettings settings) {
    return askTakeoutOn(view, dialog, std::move(settings));
  };
}

void OrderingScreenModel::setTakeoutDialog(const QUrl& dialog) {
  if (dialog == takeoutDialog_) return;
  takeoutDialog_ = dialog;
  Q_EMIT takeoutDialogChanged();
}

OrderingScreenModel::AskMove OrderingScreenModel::moveAsker() {
  if (askMove_) return askMove_;
  return [view = QPointer<QQuickItem>(view())](DraftMoveQuestion question) { return askMoveOn(view, std::move(question)); };
}

OrderingScreenModel::AskRisk OrderingScreenModel::riskAsker() {
  if (askRisk_) return askRisk_;
  return [view = QPointer<QQuickItem>(view())](RiskQuestion question) { return confirmRisk(view, std::move(question)); };
}

OrderingScreenModel::PrepareFavourite OrderingScreenModel::favouritePreparer() {
  if (prepareFavourite_) return prepareFavourite_;
  return [container = container()](std::string id) { return prepareFavouriteToggle(container, std::move(id)); };
}

std::function<QCoro::Task<void>()> OrderingScreenModel::prepareWork(PrepareFavourite prepare, std::string dishId,
                                                   std::shared_ptr<std::optional<FavouriteToggle>> out) {
  // The captures are copied into the task and not moved, so the task owns what it needs after this
  // function object is gone, and a second call would still find them intact.
  return [prepare = std::move(prepare), dishId = std::move(dishId), out = std::move(out)]() {
    return prepareFavouriteInto(prepare, dishId, out);
  };
}

// Does for sending what prepareWork() does for favourites. The shared pointer keeps the notifier
// alive for as long as the send runs.
std::function<QCoro::Task<void>()> OrderingScreenModel::sendWorkOf(QPointer<OrderingScreenModel> self, ProviderContainer* container,
                                                  std::shared_ptr<OrderFlowNotifier> orders, TableModel table,
                                                  QPointer<QQuickItem> root) {
  return [self, container, orders = std::move(orders), table = std::move(table), root]() {
    return sendWork(self, container, orders, table, root);
  };
}

void OrderingScreenModel::tapDish(const QString& dishId) {
  const MenuItemModel* dish = dishById(dishId.toStdString());
  if (!dish) return;
  const auto at = menu_->indexById.find(dish->id);
  // The tile already knows whether the dish has choices. A dish without them goes straight into
  // the order, and one with them opens the dialog first.
  if (!menu_->tiles[at->second].hasChoices) {
    if (OrderFlowNotifier* orders = flow()) orders->addMenuItem(*dish, categoryNameOf(*dish));
    return;
  }
  // The returned task can be dropped: QCoro starts a coroutine at once and lets it run to its end
  // without it.
  runDishTap(this, *dish, categoryOf(*dish), categoryNameOf(*dish));
}

QCoro::Task<void> OrderingScreenModel::runDishTap(QPointer<OrderingScreenModel> self, MenuItemModel dish,
                                                  std::optional<MenuCategoryModel> category,
                                                  std::string categoryName) {
  // The model is used unchecked up to the first co_await, because the coroutine starts inside the
  // caller's own call. After that it must be tested, as the next lines do.
  const AskDishChoices ask = self->choicesAsker();
  const std::optional<DishChoicesResult> result = co_await ask(dish, std::move(category));
  if (!self || !result) co_return;
  if (OrderFlowNotifier* orders = self->flow()) orders->addMenuItem(dish, categoryName, result->options, result->note);
}

void OrderingScreenModel::holdDish(const QString& dishId) {
  // The medium haptic pulse of a press and hold has no counterpart on the desktop.
  const MenuItemModel* dish = dishById(dishId.toStdString());
  if (!dish) return;
  runFavourite(this, *dish);
}

QCoro::Task<void> OrderingScreenModel::runFavourite(QPointer<OrderingScreenModel> self, MenuItemModel dish) {
  // The notifier and the question are fetched before the first co_await, while the model surely
  // exists.
  const AppNotifier toasts = AppNotifier::forItem(viewOf(self));
  const AskRisk ask = self->riskAsker();
  auto toggle = std::make_shared<std::optional<FavouriteToggle>>();
  const bool prepared = co_await toasts.run(prepareWork(self->favouritePreparer(), dish.id, toggle), kFavouriteFailure);
  // The toggle is prepared first because it tells whether this is an addition or a removal. A
  // failed preparation or an empty slot ends the work here.
  if (!prepared || !*toggle) co_return;
  const QString name = QString::fromStdString(dish.name);
  // Adding is saved at once; removing asks first. The addition needs nothing more from the model,
  // so it goes through even if the screen has closed meanwhile.
  if ((*toggle)->adds) {
    co_await toasts.run((*toggle)->saveChange, kFavouriteFailure, name + QStringLiteral(" added to Favourites."));
    co_return;
  }
  // With the screen gone there is nothing for the question to stand on, so the favourite stays.
  if (!self) co_return;
  RiskQuestion question;
  question.title = QStringLiteral("Remove from Favourites?");
  question.message = name + QStringLiteral(" will be removed from your Favourites.");
  question.confirmLabel = QStringLiteral("Remove");
  question.icon = QStringLiteral("delete");
  const bool confirmed = co_await ask(std::move(question));
  if (!confirmed) co_return;
  co_await toasts.run((*toggle)->saveChange, kFavouriteFailure, name + QStringLiteral(" removed from Favourites."));
}

void OrderingScreenModel::toggleSelector() {
  selectorOpen_ = !selectorOpen_;
  // countLine() and visitLine() depend on the selector, so the whole summary is announced as
  // changed.
  Q_EMIT summaryChanged();
}

void OrderingScreenModel::selectTable(const QString& tableId) { runSelect(this, tableId.toStdString()); }

QCoro::Task<void> OrderingScreenModel::runSelect(QPointer<OrderingScreenModel> self, std::string tableId) {
  ProviderContainer* found = self->container();
  if (!found) co_return;
  const AskMove ask = self->moveAsker();
  const bool moved = co_await selectOrderTable(*found, std::move(tableId), ask);
  // If the draft wasn't moved, the selector stays as it was and another table can be chosen.
  if (!self || !moved) co_return;
  self->selectorOpen_ = false;
  // Reads the draft back at once, so the header, visit and grid all change to the new table
  // together.
  self->rebuild();
}

void OrderingScreenModel::increase(const QString& lineId) {
  if (OrderFlowNotifier* orders = flow()) orders->increaseQuantity(lineId.toStdString());
}

void OrderingScreenModel::decrease(const QString& lineId) {
  if (OrderFlowNotifier* orders = flow()) orders->decreaseQuantity(lineId.toStdString());
}

void OrderingScreenModel::removeLine(const QString& lineId) {
  if (OrderFlowNotifier* orders = flow()) orders->removeItem(lineId.toStdString());
}

// The text came from the field, so noteReplaced isn't sent back to it. The field's text is stored
// before the draft is updated, so noteError() already judges the new text if the update leads to a
// rebuild.
void OrderingScreenModel::editNote(const QString& text) {
  noteText_ = text;
  Q_EMIT noteErrorChanged();
  if (OrderFlowNotifier* orders = flow()) orders->updateOrderNote(text.toStdString());
}

// Does nothing while a send is under way, since that send is still working on this draft.
void OrderingScreenModel::clearOrder() {
  if (draft_.items.empty() || sending_) return;
  if (OrderFlowNotifier* orders = flow()) orders->clearOrder();
}

// Checks again here, so a call that doesn't come from an enabled button can't send an incomplete
// order. The table goes along as a copy, and a later choice can't change it.
void OrderingScreenModel::confirmOrder() {
  if (!canConfirm()) return;
  runConfirm(this, draftTable_);
}

QCoro::Task<void> OrderingScreenModel::runConfirm(QPointer<OrderingScreenModel> self, std::optional<TableModel> table) {
  ProviderContainer* found = self->container();
  if (!found || !table) co_return;
  const AppNotifier toasts = AppNotifier::forItem(viewOf(self));
  // The window's root outlives the screen's dialogs: the change notice stands on it.
  QPointer<QQuickItem> root = self->window() ? self->window()->contentItem() : self->view();
  // Held as a shared_ptr because the send may outlast both the screen and other holders of the
  // notifier.
  std::shared_ptr<OrderFlowNotifier> orders = found->read(orderControllerProvider.notifier());
  // Raised before the first co_await, so a second tap already finds canConfirm() false.
  self->sending_ = true;
  Q_EMIT self->summaryChanged();
  co_await toasts.run(sendWorkOf(self, found, std::move(orders), *table, root), kSendFailure);
  if (!self) co_return;
  // Lowered whatever run() returned, so the order can be tried again after a failure or a
  // cancelled takeout dialog.
  self->sending_ = false;
  Q_EMIT self->summaryChanged();
}

// A table order is confirmed straight away with empty details, while takeout first asks for
// customer, delivery and payment. Both return without a message if no stored order comes back.
QCoro::Task<void> OrderingScreenModel::sendWork(QPointer<OrderingScreenModel> self, ProviderContainer* container,
                                                std::shared_ptr<OrderFlowNotifier> orders, TableModel table,
                                                QPointer<QQuickItem> root) {
  const AppNotifier toasts = AppNotifier::forItem(root);
  if (!table.isTakeout()) {
    const std::optional<OrderModel> stored = co_await orders->confirmCurrentOrder({});
    if (!stored) co_return;
    toasts.success(QStringLiteral("Order sent for ") + isolated(QString::fromStdString(table.name)) + QStringLiteral("."));
    co_return;
  }
  // Takeout still needs the screen for its dialog. The container is compared before use too,
  // because the model may have moved to another one since the send began.
  if (!self || container != self->container()) co_return;
  // One copy of the settings serves the whole send: it fills the dialog's opening fee and country,
  // and later gives the currency symbol for the change notice.
  const BusinessSettings settings = requireBusinessSettings(container->read(knownBusinessSettingsProvider));
  const AskTakeout ask = self->takeoutAsker();
  const std::optional<TakeoutResult> result = co_await ask(settings);
  // Cancelling here happens before anything is confirmed, so the draft remains as it was.
  if (!result) co_return;
  OrderConfirmation confirmation;
  confirmation.takeoutType = result->takeoutType;
  confirmation.customerName = result->customerName;
  confirmation.customerPhone = result->customerPhone;
  confirmation.deliveryAddress = result->deliveryAddress;
  confirmation.placeId = result->placeId;
  confirmation.discountPercent = result->discountPercent;
  confirmation.deliveryFee = result->deliveryFee;
  confirmation.bagCount = result->bagCount;
  confirmation.paymentMethod = result->paymentMethod;
  confirmation.cashReceivedPence = result->cashReceivedPence;
  const std::optional<OrderModel> stored = co_await orders->confirmCurrentOrder(confirmation);
  if (!stored) co_return;
  // The amount due comes from the order as stored, so it includes what the takeout dialog added.
  // If the root is gone, the change notice is skipped.
  if (root)
    showChangeToGive(root, QString::fromStdString(settings.currencySymbol), toasts, takeoutTicketName(*stored),
                     result->cashReceivedPence, Money::pence(stored->chargesWithTaxRate(stored->taxRate).total()));
  toasts.success(QStringLiteral("Takeout order placed."));
}

// Acts for the two prompts that have a button text in promptAction(); for the others a press does
// nothing.
void OrderingScreenModel::promptPressed() {
  if (body_ == MenuBody::addTable) go_(QStringLiteral("/tables"));
  if (body_ == MenuBody::emptyMenu) go_(QStringLiteral("/menu-management"));
}

void OrderingScreenModel::retryTables() {
  if (ProviderContainer* found = container()) retryFloor(*found);
}

// Subscribes to both again, because either list can be the one that keeps the menu loading or
// incomplete.
void OrderingScreenModel::retryMenu() {
  ProviderContainer* found = container();
  if (!found) return;
  found->read(menuProvider.notifier())->resubscribe();
  found->read(menuCategoriesProvider.notifier())->resubscribe();
}

void OrderingScreenModel::retryVisitOrders() {
  ProviderContainer* found = container();
  // Without a visit there are no orders to load again, so nothing happens.
  if (found && visit_) found->invalidate(sessionOrdersProvider(visit_->id));
}

}  // namespace quorvel
