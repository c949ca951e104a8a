#pragma once

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "core/providers/shared_list.h"

#include <vector>

namespace quorvel {

// One event of a live menu read: the parsed list, in its order, and whether the cloud client
// answered from this device's offline cache. The list is shared, not copied, as it is handed on.
template <class T>
struct MenuListSnapshot {
  SharedList<T> list;
  bool fromCache = false;
  bool operator==(const MenuListSnapshot&) const = default;
};

using MenuItemsSnapshot = MenuListSnapshot<MenuItemModel>;
using MenuCategoriesSnapshot = MenuListSnapshot<MenuCategoryModel>;
using MenuChoicesSnapshot = MenuListSnapshot<MenuChoice>;

}  // namespace quorvel
