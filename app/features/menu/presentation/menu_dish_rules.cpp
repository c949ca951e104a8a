/*
 * Builds the category chips and works out which dishes pass a chip and a typed search, as
 * positions in the dish list the index was built from. The constructor resolves each dish's
 * category once, while lower-casing waits for the first non-blank search. Positions fit only that
 * list in that order, so a changed list needs a new index. The const search fills mutable entries,
 * so threads sharing an index need a lock.
 */
#include "features/menu/presentation/menu_dish_rules.h"

namespace quorvel {

std::vector<DishChip> dishChips(const std::vector<MenuCategoryModel>& categories, bool anyUncategorized) {
  std::vector<DishChip> chips;
  chips.reserve(categories.size() + 2);
  chips.push_back({kAllDishesChip, kAllDishesChip});
  for (const MenuCategoryModel& category : categories) chips.push_back({category.id, category.name});
  if (anyUncategorized) chips.push_back({kUncategorizedChip, kUncategorizedChip});
  return chips;
}

std::string shownChipKey(const std::vector<DishChip>& chips, const std::string& selectedKey) {
  for (const DishChip& chip : chips) {
    if (chip.key == selectedKey) return selectedKey;
  }
  return kAllDishesChip;
}

DishSearchIndex::DishSearchIndex(const std::vector<MenuItemModel>& dishes,
                                 const std::vector<MenuCategoryModel>& categories) {
  // Map nodes stay put when the index is moved, so the entries' category pointers remain valid.
  // For a repeated id, emplace keeps the first category.
  for (const MenuCategoryModel& category : categories) categories_.emplace(category.id, category);
  entries_.reserve(dishes.size());
  for (const MenuItemModel& dish : dishes) {
    Entry entry;
    entry.rawName = dish.name;
    entry.rawDescription = dish.description;
    entry.categoryId = dish.categoryId;
    auto found = categories_.find(dish.categoryId);
    if (found != categories_.end()) {
      entry.category_ = &found->second;
    } else {
      // An id that matches no listed category counts as uncategorized, even when it isn't empty.
      anyUncategorized_ = true;
    }
    entries_.push_back(std::move(entry));
  }
}

void DishSearchIndex::lowerCase() const {
  if (lowered_) return;
  std::map<std::string, QString> lowerCategoryNames;
  for (const auto& [id, category] : categories_) {
    lowerCategoryNames.emplace(id, QString::fromStdString(category.name).toLower());
  }
  for (Entry& entry : entries_) {
    entry.name = QString::fromStdString(entry.rawName).toLower();
    entry.description = QString::fromStdString(entry.rawDescription).toLower();
    // Without a category this text stays empty, so typing "uncategorized" matches only a dish's
    // own name or description.
    if (entry.category_) entry.category = lowerCategoryNames[entry.categoryId];
  }
  lowered_ = true;
}

std::vector<std::size_t> DishSearchIndex::shown(const QString& search, const std::string& chipKey) const {
  const QString q = search.trimmed().toLower();
  if (!q.isEmpty()) lowerCase();
  const bool all = chipKey == kAllDishesChip;
  const bool orphans = chipKey == kUncategorizedChip;
  std::vector<std::size_t> positions;
  positions.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (!all) {
      if (orphans ? entry.category_ != nullptr : entry.categoryId != chipKey) continue;
    }
    // The whole query must appear as one run: "soup hot" doesn't find "Hot soup".
    if (!q.isEmpty() && !entry.name.contains(q) && !entry.category.contains(q) && !entry.description.contains(q)) {
      continue;
    }
    positions.push_back(i);
  }
  return positions;
}

const MenuCategoryModel* DishSearchIndex::categoryOf(std::size_t position) const {
  return position < entries_.size() ? entries_[position].category_ : nullptr;
}

// At 700 the top bar is one row but the list isn't yet a table.
bool dishTopBarInOneRow(double width) { return width >= 620; }
bool dishListAsTable(double width) { return width >= 860; }

MenuActionsOffered menuActionsOffered(bool owner, bool hasCopies, bool hasDishes) {
  // Values go by field order: import, restore, delete.
  return MenuActionsOffered{true, owner && hasCopies, owner && hasDishes};
}

}  // namespace quorvel
