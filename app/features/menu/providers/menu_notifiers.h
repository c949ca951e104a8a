#pragma once

#include "features/menu/providers/menu_list_notifier.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace quorvel {

class MenuCategoryNotifier;
class MenuChoiceNotifier;

// Saves a deleted-menu copy of the lists given (dishes, categories, choices).
using MenuCopySaver = std::function<QCoro::Task<void>(std::vector<MenuItemModel>, std::vector<MenuCategoryModel>,
                                                       std::vector<MenuChoice>)>;

// What a merged import wrote: categories, choices and dishes created, prices changed.
struct MenuImportCounts {
  std::int64_t categories = 0;
  std::int64_t choices = 0;
  std::int64_t items = 0;
  std::int64_t prices = 0;
  bool operator==(const MenuImportCounts&) const = default;
};

// The categories an import creates, and the id each import category's dishes use ("" for a
// category with a blank name).
struct MenuCategoryPlan {
  std::vector<MenuCategoryModel> toCreate;
  std::map<std::string, std::string> idFor;
};

// The choices an import creates, and the id each import choice's dishes use.
struct MenuChoicePlan {
  std::vector<MenuChoice> toCreate;
  std::map<std::string, std::string> idFor;
};

// What a merged import writes: categories, choices and dishes to create, and real price
// changes (whole pence).
struct MenuImportPlan {
  std::vector<MenuCategoryModel> categories;
  std::vector<MenuChoice> choices;
  std::vector<MenuItemModel> dishes;
  std::vector<MenuPriceChange> prices;
  MenuImportCounts counts() const;
};

// Pure: the import merged by name into the lists given; the checks of what it writes throw
// their texts (the choice or dish name in front).
MenuImportPlan planMenuImport(const std::vector<MenuCategoryModel>& currentCategories,
                              const std::vector<MenuChoice>& knownChoices,
                              const std::vector<MenuItemModel>& knownDishes,
                              const std::vector<MenuCategoryModel>& categories, const std::vector<MenuChoice>& choices,
                              const std::vector<MenuItemModel>& dishes, const std::vector<MenuPriceChange>& prices,
                              const std::set<std::string>& sharedChoiceIds);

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
  // Saves a copy of the three known lists, then deletes everything in them; a failed copy
  // deletes nothing. Asked again while it runs, it shares the running one.
  QCoro::Task<void> deleteEntireMenu(const MenuCategoryNotifier& categories, const MenuChoiceNotifier& choices,
                                     MenuCopySaver saveCopy);
  // Merges a reviewed import into the menu by name: existing categories, equal choices and
  // dishes already on the menu are reused or left out, taken choice names are numbered, and
  // only real price changes go on. Everything is checked before the one cloud write.
  QCoro::Task<MenuImportCounts> importMenu(std::vector<MenuCategoryModel> categories,
                                           const MenuCategoryNotifier& categoryNotifier,
                                           const MenuChoiceNotifier& choiceNotifier, std::vector<MenuChoice> choices,
                                           std::vector<MenuItemModel> dishes, std::vector<MenuPriceChange> prices,
                                           std::set<std::string> sharedChoiceIds);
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

  // Pure: the import's categories matched by name against `existing` and each other.
  static MenuCategoryPlan planCategoriesIn(const std::vector<MenuCategoryModel>& existing,
                                           const std::vector<MenuCategoryModel>& imported);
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

  // Pure: equal choices reused, taken names numbered " (2)", " (3)", ...
  static MenuChoicePlan planChoicesIn(const std::vector<MenuChoice>& existing, const std::vector<MenuChoice>& imported);
  // planChoicesIn over the known list.
  MenuChoicePlan planChoices(const std::vector<MenuChoice>& imported) const;
};

}  // namespace quorvel
