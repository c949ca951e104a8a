#include "features/menu/presentation/menu_dishes_tab_model.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/owner_rule.h"
#include "core/data/firebase/auth_state_provider.h"
#include "core/providers/known.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/presentation/dish_editor_model.h"
#include "features/menu/presentation/menu_page_texts.h"
#include "features/menu/presentation/menu_tab_listening.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"


namespace quorvel {

int MenuDishRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(positions_.size());
}

QVariant MenuDishRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || !dishes_) return {};
  const std::size_t position = positions_[static_cast<std::size_t>(index.row())];
  const MenuItemModel& dish = (*dishes_)[position];
  switch (role) {
    case DishIdRole: return QString::fromStdString(dish.id);
    case NameRole: return QString::fromStdString(dish.name);
    case ChoicesRole: {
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

MenuDishesTabModel::MenuDishesTabModel(QObject* parent)
    : QObject(parent),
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
  menuFact_.setLoading();
}

MenuDishesTabModel::~MenuDishesTabModel() = default;

void MenuDishesTabModel::follow(ProviderContainer* container) {
  if (container && container == followed_ && !subscriptions_.empty()) return;
  subscriptions_.clear();
  followed_ = container;
  if (!container) return;
  QPointer<MenuDishesTabModel> self(this);
  {
    const SubscribingScope subscribing(subscribing_);
    subscriptions_.push_back(container->listen(
        menuProvider, keepAndRebuild(this, &MenuDishesTabModel::dishes_, &MenuDishesTabModel::rebuildLists), true));
    subscriptions_.push_back(container->listen(
        menuCategoriesProvider, keepAndRebuild(this, &MenuDishesTabModel::categories_, &MenuDishesTabModel::rebuildLists), true));
    subscriptions_.push_back(container->listen(
        menuEditableProvider,
        [self](bool editable) {
          if (!self || self->editable_ == editable) return;
          self->editable_ = editable;
          self->showLists();
        },
        true));
    auto ownerChanged = [self] {
      if (!self || !self->followed_) return;
      const auto auth = self->followed_->read(authStateProvider);
      const std::optional<std::string> uid = factState(auth) == FactState::known && auth.value()
                                                 ? std::optional<std::string>(auth.value()->uid)
                                                 : std::nullopt;
      self->owner_ = isOwnerUid(uid, self->followed_->read(currentBusinessIdProvider));
      self->rebuildLists();
    };
    subscriptions_.push_back(container->listen(authStateProvider, [ownerChanged](const auto&) { ownerChanged(); }));
    subscriptions_.push_back(
        container->listen(currentBusinessIdProvider, [ownerChanged](const auto&) { ownerChanged(); }));
    subscriptions_.push_back(container->listen(
        restorableMenuCopiesProvider,
        [self](const AsyncValue<std::vector<MenuCopySummary>>& value) {
          if (!self) return;
          // Not yet known counts as none.
          self->copies_ = factState(value) == FactState::known ? value.value() : std::vector<MenuCopySummary>{};
          self->rebuildLists();
        },
        true));
    ownerChanged();
  }
  rebuildLists();
}

void MenuDishesTabModel::rebuildLists() {
  if (subscribing_) return;
  const auto both = bothKnown(dishes_, categories_);
  switch (factState(both)) {
    case FactState::failed:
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
      auto list = std::make_shared<const std::vector<MenuItemModel>>(dishes.begin(), dishes.end());
      const std::vector<MenuCategoryModel> categoryList(categories.begin(), categories.end());
      auto index = std::make_unique<DishSearchIndex>(*list, categoryList);
      chipList_ = dishChips(categoryList, index->anyUncategorized());
      offered_ = menuActionsOffered(owner_, !copies_.empty(), !list->empty());
      dishList_ = std::move(list);
      index_ = std::move(index);
      refilter();
      menuFact_.setKnown(true);
      return;
    }
  }
  showLists();
}

void MenuDishesTabModel::refilter() {
  shownChip_ = quorvel::shownChipKey(chipList_, selectedChip_);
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
  if (offered_.importMenu) entries.push_back({QStringLiteral("import"), QStringLiteral("Import Menu"), QStringLiteral("upload"), false});
  if (offered_.restore) {
    entries.push_back({QStringLiteral("restore"), QStringLiteral("Restore Deleted Menu"), QStringLiteral("restore"), false});
  }
  if (offered_.deleteMenu) {
    entries.push_back({QStringLiteral("delete"), QStringLiteral("Delete Menu"), QStringLiteral("delete_sweep"), true});
  }
  menuActions_->replace(std::move(entries));
  Q_EMIT changed();
}

QStringList MenuDishesTabModel::headers() {
  return {QStringLiteral("Item Name"), QStringLiteral("Category"), QStringLiteral("Price"), QStringLiteral("Status")};
}

void MenuDishesTabModel::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  refilter();
}

void MenuDishesTabModel::selectChip(const QString& key) {
  selectedChip_ = key.toStdString();
  refilter();
}

void MenuDishesTabModel::retry() {
  if (!followed_ || followed_->isDisposed()) return;
  followed_->read(menuProvider.notifier())->resubscribe();
  followed_->read(menuCategoriesProvider.notifier())->resubscribe();
}

QString MenuDishesTabModel::dishIdAt(int row) const {
  if (row < 0 || row >= rows_.rowCount()) return {};
  return QString::fromStdString(rows_.dishAt(row).id);
}

}  // namespace quorvel

namespace quorvel {

std::optional<MenuItemModel> MenuDishesTabModel::dishById(const std::string& id) const {
  if (!dishList_) return std::nullopt;
  for (const MenuItemModel& dish : *dishList_) {
    if (dish.id == id) return dish;
  }
  return std::nullopt;
}

}  // namespace quorvel
