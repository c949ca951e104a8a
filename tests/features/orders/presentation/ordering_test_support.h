/*
 * Fills menu models from a few arguments, with defaults for details a test does not care about; no
 * state is kept between calls. Dishes and categories refer to choices by id alone, and no builder
 * checks that a listed id belongs to a choice that was built.
 */
#pragma once

// Small builders of dishes, categories and choices for the ordering screen's tests.

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing {

inline ChoiceAnswer answerOf(const std::string& id, const std::string& name, double delta = 0, bool isDefault = false) {
  return ChoiceAnswer{id, name, delta, isDefault};
}

// The shown name is derived from the id, so "size" gives "size name". Without upTo the limit stays
// unset, which is not the same as a limit of zero.
inline MenuChoice choiceOf(const std::string& id, ChoicePick pick, bool mustAsk, std::vector<ChoiceAnswer> answers,
                           std::optional<std::int64_t> upTo = std::nullopt) {
  MenuChoice choice;
  choice.id = id;
  choice.name = id + " name";
  choice.pick = pick;
  choice.upTo = upTo;
  choice.mustAsk = mustAsk;
  // The result of withAnswers is what carries the answers, so it has to be returned rather than
  // the local choice.
  return choice.withAnswers(std::move(answers));
}

// A call with three arguments gives an available dish at price 5 with no choices of its own.
inline MenuItemModel menuDish(const std::string& id, const std::string& name, const std::string& categoryId,
                              double price = 5, std::vector<std::string> choiceIds = {},
                              const std::string& description = {}, bool available = true) {
  MenuItemModel dish;
  dish.id = id;
  dish.name = name;
  dish.categoryId = categoryId;
  dish.basePrice = price;
  dish.description = description;
  dish.isAvailable = available;
  return dish.withChoiceIds(std::move(choiceIds));
}

inline MenuCategoryModel menuCategory(const std::string& id, const std::string& name, std::uint32_t colour,
                                      std::int64_t position, std::vector<std::string> choiceIds = {}) {
  MenuCategoryModel category;
  category.id = id;
  category.name = name;
  category.color = colour;
  category.position = position;
  return category.withChoiceIds(std::move(choiceIds));
}

}  // namespace quorvel::testing
