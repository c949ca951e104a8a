#pragma once

// The Categories tab's rules without a window: the order shown while a drag is being saved, the
// drop of a dragged row, the default selection and which detail shows.

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_item_model.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The selection of the Uncategorized entry: a NUL first, so no category id can equal it.
extern const std::string kUncategorizedMarker;

// The pending order's categories first, in its order (unknown ids skipped), then the rest in list
// order; the list order without a pending order.
std::vector<MenuCategoryModel> shownCategoryOrder(const std::vector<MenuCategoryModel>& categories,
                                                  const std::optional<std::vector<std::string>>& pending);

// The ids after a row dragged from `from` is dropped at `to` (counted without the dragged row);
// none when either is out of range or nothing moves.
std::optional<std::vector<std::string>> droppedOrder(const std::vector<std::string>& shownIds, int from, int to);

// Handles only when the menu may be edited, no save is running and there are 2+ categories.
bool categoryReorderAllowed(bool editable, bool busy, std::size_t categoryCount);

// A missing selection becomes the first category, else the Uncategorized entry when a dish has
// no known category, else stays none.
std::optional<std::string> defaultCategorySelection(const std::optional<std::string>& selected,
                                                    const std::vector<MenuCategoryModel>& shown,
                                                    bool anyUncategorized);

enum class CategoryDetail { uncategorized, noUncategorized, category, noCategories, deletedElsewhere };
CategoryDetail categoryDetailFor(const std::optional<std::string>& selected, const std::vector<MenuCategoryModel>& shown,
                                 bool anyUncategorized);

// The dishes whose category is none of the categories, in list order.
std::vector<MenuItemModel> uncategorizedDishes(const std::vector<MenuItemModel>& dishes,
                                               const std::vector<MenuCategoryModel>& categories);

// The own answer prices a dish holds over all its choices.
std::size_t ownPriceCount(const MenuItemModel& dish);

}  // namespace quorvel
