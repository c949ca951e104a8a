#pragma once

#include "features/menu/providers/menu_list_notifier.h"

#include <optional>
#include <string_view>

namespace quorvel {

// The current restaurant's dishes, by name.
class MenuNotifier final : public MenuListNotifier<MenuItemModel> {};

// The current restaurant's categories, in the owner's order.
class MenuCategoryNotifier final : public MenuListNotifier<MenuCategoryModel> {
 public:
  // The known list (as known()).
  std::vector<MenuCategoryModel> current() const { return known(); }
  // The category of the known list whose name has the same key, or none; fails like known().
  std::optional<MenuCategoryModel> named(std::string_view name) const;
};

// The current restaurant's choices, by name.
class MenuChoiceNotifier final : public MenuListNotifier<MenuChoice> {};

}  // namespace quorvel
