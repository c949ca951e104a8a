/*
 * Turns menu edits into writes on one SetUpWrite: each step checks its input, lets the link and
 * name helpers it is handed add their own writes, and ends by putting a whole document or changing
 * a few of its fields. The caller owns those helpers, so several steps can share one of them. The
 * steps that put a document build its map from the full model, while the steps that change one
 * name only the fields they replace.
 */
#include "features/menu/data/menu_write_steps.h"

#include "core/data/firestore/set_up_write.h"
#include "core/errors/exceptions.h"
#include "features/menu/data/linked_categories.h"
#include "features/menu/data/linked_choices.h"
#include "features/menu/data/menu_names.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/models/menu_rules.h"
#include "features/menu/models/menu_stored_fields.h"
#include "features/menu/models/imported_price.h"
#include "core/format/money.h"

#include <algorithm>

namespace quorvel {
namespace {

// Ties a model to the document it is written to: a mismatch throws before the step has written
// anything.
void requireDocumentOf(const cloud::DocumentReference& document, const std::string& id, const char* field) {
  if (document.id() != id) throw ArgumentError(std::string(field) + ": not " + document.id());
}

// Keeps the order of `ids` and any repeats in it: {a, b, c} against {b} gives {a, c}, and against
// an empty `before` everything comes back.
std::vector<std::string> notIn(const std::vector<std::string>& ids, const std::vector<std::string>& before) {
  std::vector<std::string> fresh;
  for (const auto& id : ids)
    if (std::find(before.begin(), before.end(), id) == before.end()) fresh.push_back(id);
  return fresh;
}

}  // namespace

void writeCategory(SetUpWrite& write, const cloud::DocumentReference& document, const MenuCategoryModel& category,
                   LinkedChoices& choices, MenuNames& names, const std::optional<std::string>& previousName,
                   const std::vector<MenuCategoryModel>& others, const std::vector<std::string>& previousChoiceIds) {
  requireDocumentOf(document, category.id, "category.id");
  const MenuCategoryModel cleaned = category.withName(cleanCategoryName(category.name));
  requireCategory(cleaned, others);
  // Compared after cleaning, so an edit that cleaning undoes is no rename and leaves the name
  // guard unstamped.
  const bool namesIt = !previousName || *previousName != cleaned.name;
  // mayName takes no write, so it stands with the checks, ahead of link, the first call here that
  // is given the write.
  if (namesIt) names.mayName();
  choices.link(write, notIn(cleaned.choiceIds, previousChoiceIds));
  if (namesIt) names.named(write);
  write.put(document, cleaned.toMap());
}

void writeChoice(SetUpWrite& write, const cloud::DocumentReference& document, const MenuChoice& choice,
                 MenuNames& names, const ChoiceNameKeys& others, const std::optional<std::string>& previousName) {
  requireDocumentOf(document, choice.id, "choice.id");
  requireChoice(choice, others);
  const MenuChoice cleaned = cleanChoice(choice);
  if (!previousName || *previousName != cleaned.name) names.named(write);
  write.put(document, cleaned.toMap());
}

void writeDish(SetUpWrite& write, const cloud::DocumentReference& document, const MenuItemModel& dish,
               LinkedCategories& categories, LinkedChoices& choices) {
  requireDishCategory(dish);
  const MenuCategoryModel& category = categories.readable(dish.categoryId);
  requireDishChoiceIds(dish.name, dish.choiceIds);
  // Worked out before categories.file runs, so the reference into `categories` is not used after
  // that call.
  const std::vector<std::string> asked = dishChoiceIds(dish, &category);
  // All the asked choices are required before the first write, though only the dish's own ids are
  // linked below.
  choices.require(asked);
  categories.file(write, dish.categoryId);
  choices.link(write, dish.choiceIds);
  const ChoicePrices prices = prunedChoicePrices(
      dish.choicePrices, asked, [&choices](const std::string& choiceId) { return choices.answersOf(choiceId); });
  write.put(document, dish.withChoicePrices(prices).toMap());
}

void writeDishMove(SetUpWrite& write, const cloud::DocumentReference& document, const MenuItemModel& dish,
                   LinkedCategories& categories, const std::string& newCategoryId) {
  const MenuCategoryModel category = categories.file(write, newCategoryId);
  // Returning nullopt for each choice means no answers are looked up, so this step needs no
  // LinkedChoices and prunes by choice id alone.
  const ChoicePrices prices = prunedChoicePrices(dish.choicePrices, dishChoiceIds(dish, &category),
                                                 [](const std::string&) { return std::nullopt; });
  write.change(document, cloud::ValueMap{{"categoryId", newCategoryId}, {"choicePrices", choicePricesToMap(prices)}});
}

void writeDishChoices(SetUpWrite& write, const cloud::DocumentReference& document, const MenuItemModel& dish,
                      const std::vector<std::string>& newChoiceIds, const ChoicePrices& newPrices,
                      LinkedChoices& choices) {
  requireDishChoiceIds(dish.name, newChoiceIds);
  // With {a, b} before and {b, c} now, only c is linked; the dropped a gets no write here.
  choices.link(write, notIn(newChoiceIds, dish.choiceIds));
  // Both fields are replaced together, and newPrices is stored as given: unlike writeDish, this
  // step prunes nothing.
  write.change(document, cloud::ValueMap{{"choiceIds", menu_fields::textList(newChoiceIds)},
                                         {"choicePrices", choicePricesToMap(newPrices)}});
}

void writePrice(SetUpWrite& write, const cloud::DocumentReference& document, double price) {
  if (!importedPriceRead(price)) throw ArgumentError("basePrice: a price not read");
  // The cast and the 100.0 keep the division in floating point, so 1255 pence is stored as 12.55
  // and not as 12.
  write.change(document, cloud::ValueMap{{"basePrice", double(Money::pence(price)) / 100.0}});
}

}  // namespace quorvel
