/*
 * Reads and replaces one restaurant's dish, category and choice lists in the memory store. Each
 * call asks for the store anew, and each save sets its list together with that list's own loaded
 * flag, so the three lists can become loaded independently.
 */
#include "features/menu/data/menu_local_repository.h"

namespace quorvel {

void MenuLocalRepository::replaceMenuItemsSync(SharedList<MenuItemModel> items) {
  auto store = businessStore();
  store->menuItems = std::move(items);
  store->menuItemsLoaded = true;
}

void MenuLocalRepository::saveCategoriesSync(SharedList<MenuCategoryModel> categories) {
  auto store = businessStore();
  store->categories = std::move(categories);
  store->categoriesLoaded = true;
}

void MenuLocalRepository::saveChoicesSync(SharedList<MenuChoice> choices) {
  auto store = businessStore();
  store->choices = std::move(choices);
  store->choicesLoaded = true;
}

SharedList<MenuItemModel> MenuLocalRepository::getMenuItemsSync() const { return businessStore()->menuItems; }
SharedList<MenuCategoryModel> MenuLocalRepository::getCategoriesSync() const { return businessStore()->categories; }
SharedList<MenuChoice> MenuLocalRepository::getChoicesSync() const { return businessStore()->choices; }

// Tells a list that was saved empty from one not saved yet, which the list itself can't show.
bool MenuLocalRepository::hasMenuItemsSync() const { return businessStore()->menuItemsLoaded; }
bool MenuLocalRepository::hasCategoriesSync() const { return businessStore()->categoriesLoaded; }
bool MenuLocalRepository::hasChoicesSync() const { return businessStore()->choicesLoaded; }

}  // namespace quorvel
