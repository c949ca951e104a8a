/*
 * Parses the built-in starter records into models and passes them to writeCategory and
 * writeChoice, categories first. Both lists grow as their loops run, so each record is checked
 * against those seeded before it, and one name helper serves both loops.
 */
#include "features/menu/data/starter_menu_seed.h"

#include "core/data/firestore/starter_menu.h"
#include "features/menu/data/linked_choices.h"
#include "features/menu/data/menu_names.h"
#include "features/menu/data/menu_write_steps.h"

namespace quorvel {

void seedStarterMenu(SetUpWrite& write, const cloud::CollectionReference& categories,
                     const cloud::CollectionReference& choices) {
  MenuNames names = MenuNames::seed();
  LinkedChoices linksNothing(std::nullopt, {});
  std::vector<MenuCategoryModel> seededCategories;
  for (const auto& stored : starterCategories()) {
    const MenuCategoryModel category = MenuCategoryModel::fromMap(stored.data);
    // Having no previous name makes each category an addition, so its name counts as new.
    writeCategory(write, categories.doc(stored.id), category, linksNothing, names, std::nullopt, seededCategories);
    seededCategories.push_back(category);
  }
  std::vector<MenuChoice> seededChoices;
  for (const auto& stored : presetChoices()) {
    const MenuChoice choice = MenuChoice::fromMap(stored.data);
    writeChoice(write, choices.doc(stored.id), choice, names, ChoiceNameKeys(seededChoices), std::nullopt);
    seededChoices.push_back(choice);
  }
}

}  // namespace quorvel
