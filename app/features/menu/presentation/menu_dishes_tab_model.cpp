/*
 * Turns the loaded dishes and categories, the sign-in, the business and the restorable copies into
 * the rows, chips and menu actions the tab shows. Nothing is built until those five watched values
 * are given; from then on a change to one of them runs rebuildLists, which publishes through
 * refilter and showLists once the menu is known, or through showLists alone while it is loading or
 * failed. A new search or chip enters at refilter and reuses the index already built. Rows are
 * positions into the shared dish list, so the list, the index and the positions must be handed
 * over together.
 */
#include "features/menu/presentation/menu_dishes_tab_model.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/owner_rule.h"
#include "core/data/firebase/auth_state_provider.h"
#include "core/providers/known.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/presentation/dish_editor_model.h"
#include "features/menu/presentation/menu_page_texts.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"


namespace quorvel {

int MenuDishRows::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is itself a row and has no children.
  return parent.isValid() ? 0 : static_cast<int>(positions_.size());
}

QVariant MenuDishRows::data(const QModelIndex& index, int role) const {
  // The bounds check must come before the position lookup, which does no checking of its own.
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || !dishes_) return {};
  // The index is asked by position, not by row: with positions {4, 7}, row 1 reads dish 7 and the
  // category of dish 7.
  const std::size_t position = positions_[static_cast<std::size_t>(index.row())];
  const MenuItemModel& dish = (*dishes_)[position];
  switch (role) {
    case DishIdRole: return QString::fromStdString(dish.id);
    case NameRole: return QString::fromStdString(dish.name);
    case ChoicesRole: {
      // The category is passed too, and is null for an uncategorized dish. A count of zero shows
      // as empty text rather than as a zero.
      const auto count = static_cast<std::int64_t>(dishChoiceIds(dish, index_->categoryOf(position)).size());
      return count > 0 ? choiceCountText(count) : QString();
    }
    case CategoryRole: return dishCategoryLabel(index_->categoryOf(position));
    case PriceRole: return dish.basePrice;
    case AvailableRole: return dish.isAvailable;
    case StatusRole: return dishStatusText(dish.isAvailable);
    default: return {};
  }
}

QHash<int, QByteArray> MenuDishRows::roleNames() const {
  return {{DishIdRole, "dishId"},     {NameRole, "name"},           {ChoicesRole, "choicesText"},
          {CategoryRole, "category"}, {PriceRole, "price"},         {AvailableRole, "available"},
          {StatusRole, "statusText"}};
}

void MenuDishRows::show(std::shared_ptr<const std::vector<MenuItemModel>> dishes, const DishSearchIndex* index,
                        std::vector<std::size_t> positions) {
  // The three members change inside one reset because positions mean something only against the
  // list and index they came from. The index is a plain pointer, so its owner must keep it alive
  // until the next show.
  beginResetModel();
  dishes_ = std::move(dishes);
  index_ = index;
  positions_ = std::move(positions);
  endResetModel();
}

QString dishCategoryLabel(const MenuCategoryModel* category) {
  return category ? QString::fromStdString(category->name) : QStringLiteral("Uncategorized");
}

QString dishStatusText(bool available) { return available ? QStringLiteral("Active") : QStringLiteral("Hidden"); }

MenuDishesTabModel::MenuDishesTabModel(ScreenModel& page)
    : QObject(&page),
      page_(page),
      rows_(this),
      chips_(new RowList<DishChipRow>(
          std::vector<RowRole<DishChipRow>>{{"key", [](const DishChipRow& chip) { return QVariant(chip.key); }},
                                            {"label", [](const DishChipRow& chip) { return QVariant(chip.label); }},
                                            {"selected", [](const DishChipRow& chip) { return QVariant(chip.selected); }}},
          [](const DishChipRow& chip) { return chip.key; }, this)),
      menuActions_(new RowList<MenuActionEntry>(
          std::vector<RowRole<MenuActionEntry>>{
              {"value", [](const MenuActionEntry& entry) { return QVariant(entry.value); }},
              {"title", [](const MenuActionEntry& entry) { return QVariant(entry.title); }},
              {"iconName", [](const MenuActionEntry& entry) { return QVariant(entry.icon); }},
              {"danger", [](const MenuActionEntry& entry) { return QVariant(entry.danger); }}},
          [](const MenuActionEntry& entry) { return entry.value; }, this)) {
  // Stays loading until the first rebuildLists, which listsChanged holds back until the five
  // values are given.
  menuFact_.setLoading();
}

MenuDishesTabModel::~MenuDishesTabModel() = default;

void MenuDishesTabModel::rebuildLists() {
  const AsyncValue<std::optional<cloud::AuthUser>>& auth = auth_.value();
  // Loading, failed and signed out all give no uid.
  const std::optional<std::string> uid =
      factState(auth) == FactState::known && auth.value() ? std::optional<std::string>(auth.value()->uid) : std::nullopt;
  owner_ = isOwnerUid(uid, businessId_.value());
  // Not yet known counts as none.
  const AsyncValue<std::vector<MenuCopySummary>>& copies = copyList_.value();
  copies_ = factState(copies) == FactState::known ? copies.value() : std::vector<MenuCopySummary>{};
  const auto both = bothKnown(dishes_.value(), categories_.value());
  switch (factState(both)) {
    case FactState::failed:
      // The rows are emptied because they point into the index dropped here. The search and the
      // selected chip are kept, so they apply again after a reload; dishList_ is kept too, so
      // dishById still answers from the last loaded menu.
      index_.reset();
      chipList_.clear();
      offered_ = menuActionsOffered(owner_, !copies_.empty(), false);
      rows_.show(nullptr, nullptr, {});
      menuFact_.setFailed(both.error().error);
      break;
    case FactState::loading:
      index_.reset();
      chipList_.clear();
      offered_ = menuActionsOffered(owner_, !copies_.empty(), false);
      rows_.show(nullptr, nullptr, {});
      menuFact_.setLoading();
      break;
    case FactState::known: {
      const SharedList<MenuItemModel>& dishes = both.value().first;
      const SharedList<MenuCategoryModel>& categories = both.value().second;
      // The rows read the menu's own shared list, held rather than copied dish by dish.
      const auto held = std::make_shared<const SharedList<MenuItemModel>>(dishes);
      // This pointer shares ownership of `held` but points at the vector inside it, so the vector
      // lives as long as the tab or the rows hold the list.
      std::shared_ptr<const std::vector<MenuItemModel>> list(held, &held->vector());
      const std::vector<MenuCategoryModel> categoryList(categories.begin(), categories.end());
      // Built from the same vector the rows will read, so its positions fit. Moving `list`
      // afterwards moves only the pointer, not the dishes.
      auto index = std::make_unique<DishSearchIndex>(*list, categoryList);
      chipList_ = dishChips(categoryList, index->anyUncategorized());
      offered_ = menuActionsOffered(owner_, !copies_.empty(), !list->empty());
      dishList_ = std::move(list);
      // This frees the old index while the rows still point at it; nothing may read them before
      // refilter hands over the new one.
      index_ = std::move(index);
      refilter();
      // Set after refilter, so a view that reacts to the known state finds the rows filled. The
      // return skips the showLists below, which refilter has already run.
      menuFact_.setKnown(true);
      return;
    }
  }
  showLists();
}

void MenuDishesTabModel::refilter() {
  // Worked out afresh from the current chips, leaving selectedChip_ as the user picked it.
  shownChip_ = quorvel::shownChipKey(chipList_, selectedChip_);
  // With no index the menu is not loaded; text typed meanwhile waits in search_ and filters the
  // rows once the lists arrive.
  if (index_) {
    rows_.show(dishList_, index_.get(), index_->shown(search_, shownChip_));
  } else {
    rows_.show(nullptr, nullptr, {});
  }
  showLists();
}

void MenuDishesTabModel::showLists() {
  std::vector<DishChipRow> chips;
  chips.reserve(chipList_.size());
  for (const DishChip& chip : chipList_) {
    chips.push_back({QString::fromStdString(chip.key), QString::fromStdString(chip.label), chip.key == shownChip_});
  }
  chips_->replace(std::move(chips));
  std::vector<MenuActionEntry> entries;
  // The values must match the strings MenuManagementModel::runMenuAction compares; the order here
  // is the order of the entries.
  if (offered_.importMenu) entries.push_back({QStringLiteral("import"), QStringLiteral("Import Menu"), QStringLiteral("upload"), false});
  if (offered_.restore) {
    entries.push_back({QStringLiteral("restore"), QStringLiteral("Restore Deleted Menu"), QStringLiteral("restore"), false});
  }
  if (offered_.deleteMenu) {
    entries.push_back({QStringLiteral("delete"), QStringLiteral("Delete Menu"), QStringLiteral("delete_sweep"), true});
  }
  menuActions_->replace(std::move(entries));
  // Emitted last, so bindings that read `empty` or the offers see finished lists.
  Q_EMIT changed();
}

QStringList MenuDishesTabModel::headers() {
  return {QStringLiteral("Item Name"), QStringLiteral("Category"), QStringLiteral("Price"), QStringLiteral("Status")};
}

void MenuDishesTabModel::setSearch(const QString& text) {
  // Unchanged text would otherwise reset the rows for nothing.
  if (text == search_) return;
  search_ = text;
  refilter();
}

void MenuDishesTabModel::selectChip(const QString& key) {
  selectedChip_ = key.toStdString();
  refilter();
}

void MenuDishesTabModel::retry() {
  ProviderContainer* container = page_.container();
  if (!container) return;
  // Both lists are asked for again because the rows need both; the results come back through the
  // watched callbacks.
  container->read(menuProvider.notifier())->resubscribe();
  container->read(menuCategoriesProvider.notifier())->resubscribe();
}

QString MenuDishesTabModel::dishIdAt(int row) const {
  // dishAt does no bounds check. With two shown rows, row 2 gives an empty id, which
  // openDishEditor would take as a new dish.
  if (row < 0 || row >= rows_.rowCount()) return {};
  return QString::fromStdString(rows_.dishAt(row).id);
}

}  // namespace quorvel

namespace quorvel {

std::optional<MenuItemModel> MenuDishesTabModel::dishById(const std::string& id) const {
  if (!dishList_) return std::nullopt;
  // Searches the whole loaded menu, including dishes the filter hides, and returns a copy that a
  // later reload does not change.
  for (const MenuItemModel& dish : *dishList_) {
    if (dish.id == id) return dish;
  }
  return std::nullopt;
}

}  // namespace quorvel
