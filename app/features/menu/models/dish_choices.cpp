/*
 * Decides which choices a dish asks and what their answers cost. dishChoiceIds merges the ids of
 * category and dish, and resolveDishChoices turns such a list into choices, setting aside ids that
 * have none. A dish's own prices are kept by choice id and then answer id; answerPrice reads them,
 * while prunedChoicePrices and relinkedChoicePrices return adjusted copies when the choices
 * change. Nothing here alters its arguments.
 */
#include "features/menu/models/dish_choices.h"

#include "features/menu/models/menu_name_key.h"

#include <algorithm>

namespace quorvel {

std::vector<std::string> dishChoiceIds(const MenuItemModel& dish, const MenuCategoryModel* category) {
  std::vector<std::string> ids;
  auto add = [&](const std::vector<std::string>& from) {
    for (const auto& id : from)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  // The category goes first, so a shared id keeps the category's place: category a, b and dish b,
  // c give a, b, c. A dish without a category passes null.
  if (category) add(category->choiceIds);
  add(dish.choiceIds);
  return ids;
}

ChoicePrices prunedChoicePrices(const ChoicePrices& prices, const std::vector<std::string>& choiceIds,
                                const AnswersOf& answersOf) {
  ChoicePrices pruned;
  for (const auto& [choiceId, answers] : prices) {
    if (std::find(choiceIds.begin(), choiceIds.end(), choiceId) == choiceIds.end()) continue;
    // An unknown answer list keeps all the prices of the choice, so an unreadable choice doesn't
    // cost the dish its prices. A known but empty list drops them all. The function is tested
    // first because calling an empty std::function throws.
    const auto still = answersOf ? answersOf(choiceId) : std::nullopt;
    AnswerPrices kept;
    for (const auto& [answerId, price] : answers)
      if (!still || still->contains(answerId)) kept.set(answerId, price);
    if (!kept.empty()) pruned.set(choiceId, std::move(kept));
  }
  return pruned;
}

ChoicePrices relinkedChoicePrices(const ChoicePrices& prices, const std::string& fromId,
                                  const std::optional<std::vector<ChoiceAnswer>>& fromAnswers, const std::string& toId,
                                  const std::optional<std::vector<ChoiceAnswer>>& toAnswers) {
  const AnswerPrices* from = prices.find(fromId);
  // With nothing to move, or a choice replaced by itself, the prices go back untouched; going on
  // with equal ids would drop the entry in the loop below.
  if (!from || from->empty() || fromId == toId) return prices;

  AnswerPrices moved;
  // Answer ids differ between two choices, so prices follow the name: 1.50 on the old "Large"
  // lands on the id of the new "Large". Prices whose answer is gone, has an empty key or has no
  // namesake are dropped. If either list is unknown, the ids are carried over as they are.
  if (fromAnswers && toAnswers) {
    for (const auto& [answerId, price] : *from) {
      auto source = std::find_if(fromAnswers->begin(), fromAnswers->end(),
                                 [&](const ChoiceAnswer& answer) { return answer.id == answerId; });
      if (source == fromAnswers->end()) continue;
      const std::string key = menuNameKey(source->name);
      if (key.empty()) continue;
      const ChoiceAnswer* target = nullptr;  // the later namesake wins
      for (const auto& answer : *toAnswers)
        if (menuNameKey(answer.name) == key) target = &answer;
      if (target) moved.set(target->id, price);
    }
  } else {
    moved = *from;
  }

  // Prices the dish already had for the new choice are the base, and a moved price overwrites one
  // for the same answer.
  AnswerPrices landed = prices.contains(toId) ? *prices.find(toId) : AnswerPrices{};
  for (const auto& [answerId, price] : moved) landed.set(answerId, price);

  ChoicePrices result;
  bool toPlaced = false;
  for (const auto& [choiceId, answers] : prices) {
    if (choiceId == fromId) continue;
    if (choiceId == toId) {
      // The new choice is written at its own turn if the dish already had prices for it, otherwise
      // after the loop. The flag keeps it from being written twice.
      toPlaced = true;
      if (!landed.empty()) result.set(choiceId, landed);
    } else if (!answers.empty()) {
      result.set(choiceId, answers);
    }
  }
  if (!toPlaced && !landed.empty()) result.set(toId, std::move(landed));
  return result;
}

double answerPrice(const ChoicePrices& prices, const std::string& choiceId, const ChoiceAnswer& answer) {
  // An own price replaces the priceDelta and is not added to it: 1.00 with an own price of 1.50
  // costs 1.50. The pointer is tested, not the number, so an own price of 0 counts and makes the
  // answer free.
  if (const AnswerPrices* own = prices.find(choiceId))
    if (const double* price = own->find(answer.id)) return *price;
  return answer.priceDelta;
}

std::int64_t maxPicks(const MenuChoice& choice) {
  switch (choice.pick) {
    case ChoicePick::one:
      return 1;
    case ChoicePick::any:
      return static_cast<std::int64_t>(choice.answers.size());
    case ChoicePick::upTo:
      break;
  }
  return choice.upTo.value_or(0);
}

ResolvedDishChoices resolveDishChoices(const std::vector<std::string>& choiceIds,
                                       const std::map<std::string, MenuChoice>& choicesById) {
  ResolvedDishChoices resolved;
  for (const auto& id : choiceIds) {
    auto it = choicesById.find(id);
    if (it != choicesById.end())
      resolved.found.push_back(it->second);
    else
      resolved.missing.push_back(id);
  }
  return resolved;
}

}  // namespace quorvel
