#pragma once

#include "features/menu/providers/menu_list_notifier.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace quorvel {

// The current restaurant's dishes, by name. Every write checks first (the guard, then its own
// checks, each refusal thrown by the call) and then runs through the save registry; the change
// comes back through the live read.
class MenuNotifier final : public MenuListNotifier<MenuItemModel> {
 public:
  QCoro::Task<void> saveItem(MenuItemModel dish);
  QCoro::Task<void> deleteItem(std::string id);
  // A category holding known dishes needs a target other than itself.
  QCoro::Task<void> deleteCategory(std::string categoryId, std::optional<std::string> target = std::nullopt);
  // Moves the known dishes among `ids` not yet in the category; nothing to move writes nothing.
  QCoro::Task<void> assignItemsToCategory(std::vector<std::string> ids, std::string categoryId);
};

// The current restaurant's categories, in the owner's order.
class MenuCategoryNotifier final : public MenuListNotifier<MenuCategoryModel> {
 public:
  // The known list (as known()).
  std::vector<MenuCategoryModel> current() const { return known(); }
  // The category of the known list whose name has the same key, or none; fails like known().
  std::optional<MenuCategoryModel> named(std::string_view name) const;

  // The name is checked before the guard; gives the new category's id.
  QCoro::Task<std::string> createCategory(std::string name);
  QCoro::Task<void> saveCategory(std::string id, std::vector<std::string> choicesOn, std::optional<std::uint32_t> color,
                                 std::optional<std::string> name, std::vector<std::string> choicesOff);
  QCoro::Task<void> reorderCategories(std::vector<std::string> ids);
};

// The current restaurant's choices, by name.
class MenuChoiceNotifier final : public MenuListNotifier<MenuChoice> {
 public:
  // New when the known list has no choice of its id; the choice rules hold it against the list.
  QCoro::Task<void> saveChoice(MenuChoice choice);
  // At most 499 ids in the four sets together; gives the dishes that newly ask it and those that
  // no longer do.
  QCoro::Task<ChoiceUsageCounts> setChoiceUsage(std::string choiceId, std::vector<std::string> categoriesOn,
                                                std::vector<std::string> dishesOn,
                                                std::vector<std::string> categoriesOff,
                                                std::vector<std::string> dishesOff);
  // Gives how many categories and dishes it was taken off.
  QCoro::Task<ChoiceDeleteCounts> deleteChoice(std::string id);
};

}  // namespace quorvel
