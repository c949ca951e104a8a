/*
 * Works out from the lists passed in which categories show in what order, where a dropped row
 * lands, what is selected and which detail goes with it. Nothing is kept between calls. A
 * selection is an optional id, with one reserved marker for the Uncategorized entry, so the
 * default selection and the detail lookup must use the same constant.
 */
#include "features/menu/presentation/menu_category_rules.h"

#include <set>

namespace quorvel {

const std::string kUncategorizedMarker = std::string(1, '\0') + "uncategorized";

std::vector<MenuCategoryModel> shownCategoryOrder(const std::vector<MenuCategoryModel>& categories,
                                                  const std::optional<std::vector<std::string>>& pending) {
  if (!pending) return categories;
  std::vector<MenuCategoryModel> shown;
  shown.reserve(categories.size());
  std::set<std::string> listed;
  for (const std::string& id : *pending) {
    // A repeated id is skipped, so no category shows twice because of the pending order.
    if (!listed.insert(id).second) continue;
    for (const MenuCategoryModel& category : categories) {
      if (category.id == id) {
        shown.push_back(category);
        break;
      }
    }
  }
  // A category the pending order lacks still shows, at the end: pending {c, a} over {a, b, c}
  // gives c, a, b.
  for (const MenuCategoryModel& category : categories) {
    if (!listed.count(category.id)) shown.push_back(category);
  }
  return shown;
}

std::optional<std::vector<std::string>> droppedOrder(const std::vector<std::string>& shownIds, int from, int to) {
  const int count = static_cast<int>(shownIds.size());
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return std::nullopt;
  std::vector<std::string> ids = shownIds;
  std::string moved = std::move(ids[static_cast<std::size_t>(from)]);
  ids.erase(ids.begin() + from);
  // `to` already counts without the dragged row, so it needs no shift: {a, b, c} from 0 to 2
  // becomes {b, c}, then {b, c, a}.
  ids.insert(ids.begin() + to, std::move(moved));
  return ids;
}

bool categoryReorderAllowed(bool editable, bool busy, std::size_t categoryCount) {
  return editable && !busy && categoryCount >= 2;
}

std::optional<std::string> defaultCategorySelection(const std::optional<std::string>& selected,
                                                    const std::vector<MenuCategoryModel>& shown,
                                                    bool anyUncategorized) {
  // Kept even when its category is gone, so that categoryDetailFor can answer deletedElsewhere.
  if (selected) return selected;
  if (!shown.empty()) return shown.front().id;
  if (anyUncategorized) return kUncategorizedMarker;
  return std::nullopt;
}

CategoryDetail categoryDetailFor(const std::optional<std::string>& selected, const std::vector<MenuCategoryModel>& shown,
                                 bool anyUncategorized) {
  // Tested before the search, as the marker matches no category and would end as deletedElsewhere.
  if (selected && *selected == kUncategorizedMarker) {
    return anyUncategorized ? CategoryDetail::uncategorized : CategoryDetail::noUncategorized;
  }
  if (!selected) return CategoryDetail::noCategories;
  for (const MenuCategoryModel& category : shown) {
    if (category.id == *selected) return CategoryDetail::category;
  }
  return CategoryDetail::deletedElsewhere;
}

std::vector<MenuItemModel> uncategorizedDishes(const std::vector<MenuItemModel>& dishes,
                                               const std::vector<MenuCategoryModel>& categories) {
  std::set<std::string> ids;
  for (const MenuCategoryModel& category : categories) ids.insert(category.id);
  std::vector<MenuItemModel> orphans;
  for (const MenuItemModel& dish : dishes) {
    if (!ids.count(dish.categoryId)) orphans.push_back(dish);
  }
  return orphans;
}

std::size_t ownPriceCount(const MenuItemModel& dish) {
  std::size_t count = 0;
  for (const auto& entry : dish.choicePrices) count += entry.second.size();
  return count;
}

}  // namespace quorvel
