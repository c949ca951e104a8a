// Merging a reviewed menu import into the menu: the planning runs inside the save, against the
// notifiers' lists as they are when it starts, and checks everything before the one cloud write.

#include "core/errors/exceptions.h"
#include "features/menu/models/category_order.h"
#include "features/menu/models/menu_name_key.h"
#include "features/menu/models/menu_rules.h"
#include "features/menu/providers/menu_notifiers.h"
#include "features/menu/models/imported_price.h"
#include "core/format/money.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quorvel {
namespace {

std::string trimmedChoiceName(const std::string& name) { return trimmedName(name); }

std::unordered_map<std::string, std::string> categoryNamesById(const std::vector<MenuCategoryModel>& categories) {
  std::unordered_map<std::string, std::string> names;
  for (const auto& category : categories) names.emplace(category.id, category.name);
  return names;
}

// An id without a category gives an empty name, so its dishes are keyed under the empty name and
// not left out.
std::string nameOfCategory(const std::unordered_map<std::string, std::string>& names, const std::string& id) {
  const auto found = names.find(id);
  return found == names.end() ? std::string() : found->second;
}

// Holds the import by value, so the save can start after the caller's own lists are gone.
struct ImportInputs {
  std::vector<MenuCategoryModel> categories;
  std::vector<MenuChoice> choices;
  std::vector<MenuItemModel> dishes;
  std::vector<MenuPriceChange> prices;
  std::set<std::string> shared;
};

template <class T>
std::vector<T> importListOf(const SharedList<T>& list) {
  return std::vector<T>(list.begin(), list.end());
}

// Plans, counts, then writes. The notifiers are plain pointers read at the start of the save, and
// a check that throws while planning ends the task before the repository is called.
QCoro::Task<MenuImportCounts> mergeImport(std::shared_ptr<MenuFirestoreRepository> repository,
                                          const MenuCategoryNotifier* categoryNotifier,
                                          const MenuChoiceNotifier* choiceNotifier, const MenuNotifier* dishNotifier,
                                          ImportInputs in) {
  MenuImportPlan plan = planMenuImport(categoryNotifier->current(), importListOf(choiceNotifier->known()),
                                       importListOf(dishNotifier->known()), in.categories, in.choices, in.dishes,
                                       in.prices, in.shared);
  // Counted before the lists are moved into the write, since a moved-from list no longer tells its
  // size.
  const MenuImportCounts counts = plan.counts();
  // An import that adds nothing and changes no price returns its zeros without a cloud write.
  if (counts == MenuImportCounts{}) co_return counts;
  auto writing = repository->importMenu(std::move(plan.categories), std::move(plan.choices), std::move(plan.dishes),
                                        std::move(plan.prices));
  co_await writing;
  co_return counts;
}

}  // namespace

// Categories and choices count only those to be created; imported ones matched to something
// already on the menu are not included.
MenuImportCounts MenuImportPlan::counts() const {
  return MenuImportCounts{std::int64_t(categories.size()), std::int64_t(choices.size()), std::int64_t(dishes.size()),
                          std::int64_t(prices.size())};
}

// Works only on the lists given and writes nothing. The order matters: category ids must be
// settled before dishes can be compared, the kept dishes decide which choices are needed, and the
// choice plan then gives the ids those dishes must ask.
MenuImportPlan planMenuImport(const std::vector<MenuCategoryModel>& currentCategories,
                              const std::vector<MenuChoice>& knownChoices,
                              const std::vector<MenuItemModel>& knownDishes,
                              const std::vector<MenuCategoryModel>& categories, const std::vector<MenuChoice>& choices,
                              const std::vector<MenuItemModel>& dishes, const std::vector<MenuPriceChange>& prices,
                              const std::set<std::string>& sharedChoiceIds) {
  // 1. Categories, looked up among the current ones and those the plan creates.
  MenuCategoryPlan categoryPlan = MenuCategoryNotifier::planCategoriesIn(currentCategories, categories);
  std::vector<MenuCategoryModel> lookup = currentCategories;
  lookup.insert(lookup.end(), categoryPlan.toCreate.begin(), categoryPlan.toCreate.end());
  const auto lookupNames = categoryNamesById(lookup);
  const auto currentNames = categoryNamesById(currentCategories);

  // 2, 3. Dishes not yet on the menu, and not twice in the import.
  std::unordered_set<std::string> keys;
  for (const auto& dish : knownDishes) keys.insert(menuDishKeyOf(nameOfCategory(currentNames, dish.categoryId), dish.name));
  std::vector<MenuItemModel> kept;
  for (const auto& dish : dishes) {
    const auto mapped = categoryPlan.idFor.find(dish.categoryId);
    // An id the category plan does not mention is kept as it is, which lets an imported dish point
    // straight at a category already on the menu.
    const std::string categoryId = mapped == categoryPlan.idFor.end() ? dish.categoryId : mapped->second;
    const std::string key = menuDishKeyOf(nameOfCategory(lookupNames, categoryId), dish.name);
    // One set holds the keys of the menu and of the import so far, so a single insert catches both
    // kinds of repeat. The category's name is used, not its id, because the same category may
    // carry another id in the import. With "Soup" already under "Starters", an imported "Soup" in
    // "Starters" is skipped.
    if (key.empty() || !keys.insert(key).second) continue;
    kept.push_back(dish.withCategoryId(categoryId));
  }

  // 4, 5. The choices the kept dishes ask, and the shared ones.
  std::set<std::string> needed = sharedChoiceIds;
  for (const auto& dish : kept) needed.insert(dish.choiceIds.begin(), dish.choiceIds.end());
  std::vector<MenuChoice> asked;
  for (const auto& choice : choices)
    if (needed.contains(choice.id)) asked.push_back(choice);
  MenuChoicePlan choicePlan = MenuChoiceNotifier::planChoicesIn(knownChoices, asked);

  // 6. Each dish asks the planned ids, each once.
  for (auto& dish : kept) {
    // Two imported choices can turn out to be the same planned one: if "a" and "b" both map to
    // "x", the dish's list a, b becomes just x. The first place in the order is kept.
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
    for (const auto& id : dish.choiceIds) {
      const auto mapped = choicePlan.idFor.find(id);
      const std::string& now = mapped == choicePlan.idFor.end() ? id : mapped->second;
      if (seen.insert(now).second) ids.push_back(now);
    }
    dish = dish.withChoiceIds(std::move(ids));
  }

  // 7, 8. Checks before anything is written.
  std::vector<MenuChoice> allChoices = knownChoices;
  // Known and new choices go into the keys together, so each new choice is checked against the
  // full set of names the menu will have.
  allChoices.insert(allChoices.end(), choicePlan.toCreate.begin(), choicePlan.toCreate.end());
  const ChoiceNameKeys allChoiceKeys(allChoices);
  for (const auto& choice : choicePlan.toCreate) requireChoice(choice, allChoiceKeys);
  // The dishes are checked after their ids were replaced, so the checks see exactly what would be
  // written. One bad dish stops the whole import, not just itself.
  for (const auto& dish : kept) {
    requireDishCategory(dish);
    requireImportedPrice(dish);
    requireDishChoiceIds(dish.name, std::vector<std::string>(dish.choiceIds.begin(), dish.choiceIds.end()));
  }

  // 9. Real price changes of known dishes, in whole pence.
  std::unordered_map<std::string, double> knownPrices;
  for (const auto& dish : knownDishes) knownPrices.emplace(dish.id, dish.basePrice);
  std::vector<MenuPriceChange> changes;
  for (const auto& change : prices) {
    const auto found = knownPrices.find(change.id);
    // A price for a dish that is not on the known menu is dropped without an error.
    if (found == knownPrices.end()) continue;
    const std::int64_t pence = Money::pence(change.basePrice);
    // Comparing whole pence keeps tiny differences between doubles from counting as changes. A
    // dish at 9.50 with an imported 10.00 compares 1000 with 950 and is kept; 9.50 again is
    // dropped, and so is zero or less.
    if (pence <= 0 || pence == Money::pence(found->second)) continue;
    changes.push_back(MenuPriceChange{double(pence) / 100.0, change.id});
  }
  return MenuImportPlan{std::move(categoryPlan.toCreate), std::move(choicePlan.toCreate), std::move(kept),
                        std::move(changes)};
}

// Gives every imported category id a target in idFor: an existing category, a new one, or none.
// The working list grows with each new category, so later imported ones are compared with those as
// well.
MenuCategoryPlan MenuCategoryNotifier::planCategoriesIn(const std::vector<MenuCategoryModel>& existing,
                                                        const std::vector<MenuCategoryModel>& imported) {
  MenuCategoryPlan plan;
  std::vector<MenuCategoryModel> working = existing;
  for (const auto& category : imported) {
    const std::string cleaned = cleanCategoryName(category.name);
    if (cleaned.empty()) {
      // A blank name creates no category. Mapping its id to the empty string keeps dishes from
      // holding an id that will not exist.
      plan.idFor[category.id] = "";
    } else if (auto named = categoryNamed(working, cleaned)) {
      // The match may be a category made earlier in this same loop: with "Drinks" imported twice,
      // the second id points to the first and one category is created.
      plan.idFor[category.id] = named->id;
    } else {
      // Colour and position are worked out from the working list, so several new categories follow
      // one another and do not all get the same place. The new category keeps its imported id.
      const MenuCategoryModel made{category.id, cleaned, nextCategoryColour(working), nextCategoryPosition(working), {}};
      working.push_back(made);
      plan.toCreate.push_back(made);
      plan.idFor[category.id] = category.id;
    }
  }
  return plan;
}

// Uses two keys for two questions. menuChoiceKey decides whether an imported choice is one already
// there and can be reused; menuNameKey only tells whether a name is taken, in which case a
// different choice is created under a numbered name.
MenuChoicePlan MenuChoiceNotifier::planChoicesIn(const std::vector<MenuChoice>& existing,
                                                 const std::vector<MenuChoice>& imported) {
  MenuChoicePlan plan;
  std::unordered_map<std::string, std::string> byKey;
  std::unordered_set<std::string> nameKeys;
  for (const auto& choice : existing) {
    // If two existing choices share a key, the later one's id is used for the import.
    byKey[menuChoiceKey(choice)] = choice.id;
    nameKeys.insert(menuNameKey(choice.name));
  }
  for (const auto& choice : imported) {
    const std::string key = menuChoiceKey(choice);
    if (const auto found = byKey.find(key); found != byKey.end()) {
      plan.idFor[choice.id] = found->second;
      continue;
    }
    // Recorded at once, so the same choice met again later in the import is mapped to this one and
    // not created twice.
    byKey[key] = choice.id;
    plan.idFor[choice.id] = choice.id;
    const std::string base = trimmedChoiceName(choice.name);
    std::string name = base;
    // The number is always added to the base name, so suffixes do not pile up: with "Size" and
    // "Size (2)" taken, the next is "Size (3)". The chosen name is then marked as taken for the
    // choices that follow.
    for (int n = 2; nameKeys.contains(menuNameKey(name)); ++n) name = base + " (" + std::to_string(n) + ")";
    nameKeys.insert(menuNameKey(name));
    plan.toCreate.push_back(choice.withName(name));
  }
  return plan;
}

MenuChoicePlan MenuChoiceNotifier::planChoices(const std::vector<MenuChoice>& imported) const {
  const auto list = known();
  return planChoicesIn(std::vector<MenuChoice>(list.begin(), list.end()), imported);
}

QCoro::Task<MenuImportCounts> MenuNotifier::importMenu(std::vector<MenuCategoryModel> categories,
                                                       const MenuCategoryNotifier& categoryNotifier,
                                                       const MenuChoiceNotifier& choiceNotifier,
                                                       std::vector<MenuChoice> choices,
                                                       std::vector<MenuItemModel> dishes,
                                                       std::vector<MenuPriceChange> prices,
                                                       std::set<std::string> sharedChoiceIds) {
  // The guard runs in the call itself, before a save is started.
  ensureEditable();
  // Lays the whole import out as one flat sequence that goes with the save. The bars mark where
  // each list ends, so entries of neighbouring lists cannot run together. The shared ids come from
  // a set and so arrive sorted, whatever order they were added in.
  MenuSaveChange change{std::string("import")};
  for (const auto& category : categories) change.emplace_back(category);
  change.emplace_back(std::string("|"));
  for (const auto& dish : dishes) change.emplace_back(dish);
  change.emplace_back(std::string("|"));
  for (const auto& choice : choices) change.emplace_back(choice);
  change.emplace_back(std::string("|"));
  for (const auto& id : sharedChoiceIds) change.emplace_back(id);
  change.emplace_back(std::string("|"));
  for (const auto& price : prices) {
    change.emplace_back(price.basePrice);
    change.emplace_back(price.id);
  }
  auto repository = this->repository();
  // The notifiers live as long as their container, whose registry runs the save; the plan reads
  // their lists when the save starts.
  const MenuCategoryNotifier* categoryHold = &categoryNotifier;
  const MenuChoiceNotifier* choiceHold = &choiceNotifier;
  const MenuNotifier* dishHold = this;
  // The lists are moved only now, after the sequence above has copied from them; moving earlier
  // would leave it empty.
  ImportInputs inputs{std::move(categories), std::move(choices), std::move(dishes), std::move(prices),
                      std::move(sharedChoiceIds)};
  // The function captures the inputs by value and passes on a copy, so the merge task owns its
  // lists and does not depend on the lambda staying alive.
  return once<MenuImportCounts>("import", std::move(change),
                                [repository, categoryHold, choiceHold, dishHold, inputs] {
                                  return mergeImport(repository, categoryHold, choiceHold, dishHold, inputs);
                                });
}

}  // namespace quorvel
