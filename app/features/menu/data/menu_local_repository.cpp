#include "features/menu/data/menu_local_repository.h"

namespace quorvel {

void MenuLocalRepository::replaceMenuItemsSync(std::vector<MenuItemModel> items) {
  auto store = businessStore();
  store->menuItems = std::move(items);
  store->menuItemsLoaded = true;
}

void MenuLocalRepository::saveCategoriesSync(std::vector<MenuCategoryModel> categories) {
  auto store = businessStore();
  store->categories = std::move(categories);
  store->categoriesLoaded = true;
}

void MenuLocalRepository::saveChoicesSync(std::vector<MenuChoice> choices) {
  auto store = businessStore();
  store->choices = std::move(choices);
  store->choicesLoaded = true;
}

std::vector<MenuItemModel> MenuLocalRepository::getMenuItemsSync() const { return businessStore()->menuItems; }
std::vector<MenuCategoryModel> MenuLocalRepository::getCategoriesSync() const { return businessStore()->categories; }
std::vector<MenuChoice> MenuLocalRepository::getChoicesSync() const { return businessStore()->choices; }

bool MenuLocalRepository::hasMenuItemsSync() const { return businessStore()->menuItemsLoaded; }
bool MenuLocalRepository::hasCategoriesSync() const { return businessStore()->categoriesLoaded; }
bool MenuLocalRepository::hasChoicesSync() const { return businessStore()->choicesLoaded; }

}  // namespace quorvel
