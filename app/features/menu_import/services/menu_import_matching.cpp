/*
 * Compares drafts with stored records through text keys, since draft entries have no stored ids. A
 * stored dish's category id is first resolved to a name, so that its key is built from the same
 * two parts as a draft dish's: category name and dish name. One function uses the keys as sets to
 * mark what is already there; the other maps them to the stored dishes to compare prices. Empty
 * keys are kept out of both, so an entry without a usable key matches nothing.
 */
#include "features/menu_import/services/menu_import_matching.h"

#include "core/errors/exceptions.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu/models/menu_name_key.h"
#include "core/format/money.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace quorvel {
namespace {

std::unordered_map<std::string, std::string> categoryNamesByIdOf(const std::vector<MenuCategoryModel>& categories) {
  // If an id occurs twice, emplace keeps the first name.
  std::unordered_map<std::string, std::string> names;
  for (const auto& category : categories) names.emplace(category.id, category.name);
  return names;
}

std::string existingDishKey(const std::unordered_map<std::string, std::string>& categoryNames,
                            const MenuItemModel& dish) {
  const auto category = categoryNames.find(dish.categoryId);
  // A dish whose category id is unknown is keyed with an empty category name, so it can match a
  // draft dish that names no category.
  return menuDishKeyOf(category == categoryNames.end() ? std::string() : category->second, dish.name);
}

// Whole pence, or none for an amount money can't hold (such a price matches no other).
std::optional<std::int64_t> matchingPence(double amount) {
  // The finite test is needed beside the limit: a NaN compares false with any limit and would get
  // through to the conversion.
  if (!std::isfinite(amount) || std::abs(amount) > Money::kLimit) return std::nullopt;
  return Money::pence(amount);
}

// Takes the list by value, so the draft's own warnings stay as they were and the new one goes
// last.
std::vector<std::string> withWarning(std::vector<std::string> warnings, const char* warning) {
  warnings.emplace_back(warning);
  return warnings;
}

}  // namespace

MenuImportDraft markImportDuplicates(const MenuImportDraft& draft, const std::vector<MenuItemModel>& dishes,
                                     const std::vector<MenuChoice>& choices,
                                     const std::vector<MenuCategoryModel>& categories) {
  const auto categoryNames = categoryNamesByIdOf(categories);
  std::unordered_set<std::string> dishKeys;
  for (const auto& dish : dishes)
    if (std::string key = existingDishKey(categoryNames, dish); !key.empty()) dishKeys.insert(std::move(key));
  std::unordered_set<std::string> choiceKeys;
  for (const auto& choice : choices) {
    // A stored choice whose answers money can't hold matches no draft choice.
    try {
      if (std::string key = menuChoiceKey(choice); !key.empty()) choiceKeys.insert(std::move(key));
    } catch (const ArgumentError&) {
    }
  }
  std::unordered_set<std::string> categoryKeys;
  for (const auto& category : categories)
    if (std::string key = menuNameKey(category.name); !key.empty()) categoryKeys.insert(std::move(key));

  MenuImportDraft marked;
  marked.warnings = draft.warnings;
  for (const auto& category : draft.categories)
    if (!categoryKeys.contains(menuNameKey(category.name))) marked.categories.push_back(category);
  marked.choices.reserve(draft.choices.size());
  for (const auto& choice : draft.choices) {
    // Stays empty when the conversion or the key throws ArgumentError; the choice is then copied
    // unmarked instead of ending the whole comparison.
    std::string key;
    try {
      key = menuChoiceKey(choice.toChoice(""));
    } catch (const ArgumentError&) {
    }
    if (!key.empty() && choiceKeys.contains(key))
      marked.choices.push_back(
          choice.copyWith({.included = false, .warnings = withWarning(choice.warnings, kAlreadyInYourChoices)}));
    else
      marked.choices.push_back(choice);
  }
  marked.items.reserve(draft.items.size());
  for (const auto& item : draft.items) {
    // The draft holds the category as text, so no id lookup is needed on this side.
    const std::string key = menuDishKeyOf(item.category, item.name);
    if (!key.empty() && dishKeys.contains(key))
      marked.items.push_back(
          item.copyWith({.included = false, .warnings = withWarning(item.warnings, kAlreadyInYourMenu)}));
    else
      marked.items.push_back(item);
  }
  return marked;
}

std::vector<MenuImportPriceChange> menuImportPriceChanges(const std::vector<MenuImportItemDraft>& draftItems,
                                                          const std::vector<MenuItemModel>& dishes,
                                                          const std::vector<MenuCategoryModel>& categories) {
  const auto categoryNames = categoryNamesByIdOf(categories);
  // Points into the caller's dishes, which must outlive the map. If several stored dishes share a
  // key, the last one replaces the others.
  std::unordered_map<std::string, const MenuItemModel*> byKey;
  for (const auto& dish : dishes)
    if (std::string key = existingDishKey(categoryNames, dish); !key.empty()) byKey[std::move(key)] = &dish;

  std::vector<MenuImportPriceChange> changes;
  std::unordered_set<const MenuItemModel*> matched;
  for (const auto& item : draftItems) {
    const auto found = byKey.find(menuDishKeyOf(item.category, item.name));
    // The insert claims the stored dish before prices are looked at. If the first draft dish has
    // the same price, or one that can't be used, a later one with the same key still offers no
    // change.
    if (found == byKey.end() || !matched.insert(found->second).second) continue;
    const MenuItemModel& dish = *found->second;
    const std::optional<std::int64_t> oldPence = matchingPence(dish.basePrice);
    const std::optional<std::int64_t> newPence = matchingPence(item.basePrice);
    // An unusable new price is never offered, but an unusable old one differs from any usable new
    // price and so gives a change. 4.5 against 4.50 is 450 pence on both sides and is skipped.
    if (!newPence || oldPence == newPence) continue;
    const auto category = categoryNames.find(dish.categoryId);
    // The names come from the stored dish, not the draft's spelling, and the new price is rebuilt
    // from whole pence: 475 gives 4.75.
    changes.push_back({.id = dish.id,
                       .name = dish.name,
                       .categoryName = category == categoryNames.end() ? std::string() : category->second,
                       .oldPrice = dish.basePrice,
                       .newPrice = double(*newPence) / 100.0});
  }
  return changes;
}

}  // namespace quorvel
