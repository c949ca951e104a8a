#pragma once

// A read draft compared with the menu it goes into: what the menu already holds is marked and
// left out, and dishes it holds at another price offer a price change.

#include "features/menu_import/models/menu_import_draft.h"
#include "features/menu_import/models/menu_import_price_change.h"

#include <vector>

namespace quorvel {

struct MenuCategoryModel;
struct MenuChoice;
struct MenuItemModel;

inline constexpr const char* kAlreadyInYourMenu = "Already in your menu";
inline constexpr const char* kAlreadyInYourChoices = "Already in your choices";

// Categories the menu has are dropped; choices and dishes it has stay, excluded, with a warning.
MenuImportDraft markImportDuplicates(const MenuImportDraft& draft, const std::vector<MenuItemModel>& dishes,
                                     const std::vector<MenuChoice>& choices,
                                     const std::vector<MenuCategoryModel>& categories);

// One change for each existing dish whose price in whole pence differs from the first draft dish
// of the same category and name; whether a draft dish is included plays no part.
std::vector<MenuImportPriceChange> menuImportPriceChanges(const std::vector<MenuImportItemDraft>& draftItems,
                                                          const std::vector<MenuItemModel>& dishes,
                                                          const std::vector<MenuCategoryModel>& categories);

}  // namespace quorvel
