#pragma once

// A dish's effective choices and prices: what is asked when it is ordered, and at what price.

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

// The category's choices, then the dish's own, each id once at its first place.
std::vector<std::string> dishChoiceIds(const MenuItemModel& dish, const MenuCategoryModel* category);

// The answer ids a choice still has, or none when it is unknown (absent or unreadable).
using AnswersOf = std::function<std::optional<std::set<std::string>>(const std::string& choiceId)>;

// Only the own prices of `choiceIds`; within a choice only the answers `answersOf` gives (all of
// them when it gives none); choices left without a price removed.
ChoicePrices prunedChoicePrices(const ChoicePrices& prices, const std::vector<std::string>& choiceIds,
                                const AnswersOf& answersOf);

// Moves a dish's own prices from one choice to the one that replaces it, answers matched by name
// key when both answer lists are known.
ChoicePrices relinkedChoicePrices(const ChoicePrices& prices, const std::string& fromId,
                                  const std::optional<std::vector<ChoiceAnswer>>& fromAnswers, const std::string& toId,
                                  const std::optional<std::vector<ChoiceAnswer>>& toAnswers);

// The dish's own price for the answer, else the answer's priceDelta.
double answerPrice(const ChoicePrices& prices, const std::string& choiceId, const ChoiceAnswer& answer);

// one: 1; any: the number of answers; upTo: the limit (0 when it has none).
std::int64_t maxPicks(const MenuChoice& choice);

struct ResolvedDishChoices {
  std::vector<MenuChoice> found;
  std::vector<std::string> missing;  // asked by the dish, but no such choice (deleted)
};
ResolvedDishChoices resolveDishChoices(const std::vector<std::string>& choiceIds,
                                       const std::map<std::string, MenuChoice>& choicesById);

}  // namespace quorvel
