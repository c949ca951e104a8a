#pragma once

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"

#include <vector>

namespace quorvel {

// One event of a live menu read: the parsed list, in its order, and whether the cloud client
// answered from this device's offline cache.
template <class T>
struct MenuListSnapshot {
  std::vector<T> list;
  bool fromCache = false;
  bool operator==(const MenuListSnapshot&) const = default;
};

using MenuItemsSnapshot = MenuListSnapshot<MenuItemModel>;
using MenuCategoriesSnapshot = MenuListSnapshot<MenuCategoryModel>;
using MenuChoicesSnapshot = MenuListSnapshot<MenuChoice>;

}  // namespace quorvel
