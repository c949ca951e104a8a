/*
 * Turns a dish into its stored map and back, and compares and hashes dishes. Reading is strict: a
 * field of the wrong kind throws, so a dish is returned whole or not at all. Equality and hash
 * follow the stored form of the own prices: empty inner maps and the order of entries count for
 * neither, and the two must change together or hashed containers would lose dishes.
 */
#include "features/menu/models/menu_item_model.h"

#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/error_types.h"
#include "features/menu/models/hash_combine.h"
#include "features/menu/models/menu_stored_fields.h"

#include <cmath>

namespace quorvel {

// The dish itself stays as it was. The copy shares the entries of its lists and maps with it until
// one of them changes, so replacing one field stays cheap.
MenuItemModel MenuItemModel::withCategoryId(std::string value) const {
  MenuItemModel copy = *this;
  copy.categoryId = std::move(value);
  return copy;
}

MenuItemModel MenuItemModel::withChoiceIds(std::vector<std::string> value) const {
  MenuItemModel copy = *this;
  copy.choiceIds = std::move(value);
  return copy;
}

MenuItemModel MenuItemModel::withChoicePrices(ChoicePrices value) const {
  MenuItemModel copy = *this;
  copy.choicePrices = std::move(value);
  return copy;
}

// Each field is written even when it is empty: fromMap refuses a map without "choiceIds" or
// "choicePrices", so a dish with no choices must still store an empty list and an empty map.
cloud::ValueMap MenuItemModel::toMap() const {
  return {{"id", id},
          {"name", name},
          {"categoryId", categoryId},
          {"basePrice", basePrice},
          {"isAvailable", isAvailable},
          {"description", description},
          {"choiceIds", menu_fields::textList(choiceIds)},
          {"choicePrices", choicePricesToMap(choicePrices)}};
}

MenuItemModel MenuItemModel::fromMap(const cloud::ValueMap& map) {
  MenuItemModel dish;
  // Looked up before the other fields, so a map lacking both "choiceIds" and "id" is reported for
  // "choiceIds". The elements are checked only further down. The reference points into map, which
  // outlives this call.
  const cloud::ValueArray& choiceIds = menu_fields::requiredList(map, "choiceIds");
  dish.id = cloud::requiredString(map, "id");
  dish.name = cloud::requiredString(map, "name");
  dish.categoryId = cloud::requiredString(map, "categoryId");
  dish.basePrice = menu_fields::requiredFinite(map, "basePrice");
  dish.isAvailable = cloud::requiredBool(map, "isAvailable");
  // The one field that may be absent, which leaves the description empty. One that is present but
  // isn't text still makes the dish unreadable.
  if (const cloud::Value* description = map.find("description")) {
    const std::string* text = description->textOrNull();
    if (!text) throw MissingFieldException("description");
    dish.description = *text;
  }
  dish.choiceIds = menu_fields::choiceIdsOf(choiceIds);
  dish.choicePrices = choicePricesFromMap(map);
  return dish;
}

bool MenuItemModel::operator==(const MenuItemModel& other) const {
  return id == other.id && name == other.name && categoryId == other.categoryId && basePrice == other.basePrice &&
         isAvailable == other.isAvailable && description == other.description && choiceIds == other.choiceIds &&
         sameChoicePrices(choicePrices, other.choicePrices);
}

cloud::ValueMap choicePricesToMap(const ChoicePrices& prices) {
  cloud::ValueMap stored;
  for (const auto& [choiceId, answers] : prices) {
    // An emptied inner map means the same as no entry, so {a: {}, b: {x: 2}} is stored as {b: {x:
    // 2}}.
    if (answers.empty()) continue;
    cloud::ValueMap inner;
    for (const auto& [answerId, price] : answers) inner.set(answerId, price);
    stored.set(choiceId, std::move(inner));
  }
  return stored;
}

ChoicePrices choicePricesFromMap(const cloud::ValueMap& map) {
  const cloud::Value* stored = map.find("choicePrices");
  const cloud::ValueMap* byChoice = stored ? stored->mapOrNull() : nullptr;
  if (!byChoice) throw MissingFieldException("choicePrices");
  // A stored map's keys are distinct, so its entries are appended as they come.
  ChoicePrices prices;
  prices.reserve(byChoice->size());
  for (const auto& [choiceId, value] : *byChoice) {
    const cloud::ValueMap* byAnswer = value.mapOrNull();
    // One bad inner map or price refuses the whole dish: dropping just that entry would quietly
    // bring back the answer's usual price.
    if (!byAnswer) throw MissingFieldException("choicePrices", "not a map of prices");
    AnswerPrices answers;
    answers.reserve(byAnswer->size());
    for (const auto& [answerId, price] : *byAnswer) {
      if (!price.isNumber() || !std::isfinite(price.asNumber()))
        throw MissingFieldException("choicePrices", "not a price");
      answers.append(answerId, price.asNumber());
    }
    prices.append(choiceId, std::move(answers));
  }
  return prices;
}

bool sameChoicePrices(const ChoicePrices& a, const ChoicePrices& b) {
  if (a == b) return true;  // the same entries in the same order: the usual case, and quick
  auto nonEmpty = [](const ChoicePrices& prices) {
    std::size_t count = 0;
    for (const auto& [id, answers] : prices) count += answers.empty() ? 0 : 1;
    return count;
  };
  // The loop below looks only at the choices of a, so without this count a subset would pass: {a:
  // {x: 2}} against {a: {x: 2}, b: {y: 1}} gives 1 and 2, hence not equal.
  if (nonEmpty(a) != nonEmpty(b)) return false;
  for (const auto& [choiceId, answers] : a) {
    if (answers.empty()) continue;
    const AnswerPrices* other = b.find(choiceId);
    // Keys are distinct within a map, so equal sizes and each answer of a found in b mean the same
    // set of answers.
    if (!other || other->size() != answers.size()) return false;
    for (const auto& [answerId, price] : answers) {
      const double* otherPrice = other->find(answerId);
      if (!otherPrice || *otherPrice != price) return false;
    }
  }
  return true;
}

std::size_t hashOf(const MenuItemModel& dish) {
  std::size_t seed = 0;
  hashCombine(seed, dish.id);
  hashCombine(seed, dish.name);
  hashCombine(seed, dish.categoryId);
  seed ^= hashNumber(dish.basePrice) + (seed << 6);
  hashCombine(seed, dish.isAvailable);
  hashCombine(seed, dish.description);
  for (const auto& id : dish.choiceIds) hashCombine(seed, id);
  // Own prices as an unordered set of (choice, answer, price): summed, so order doesn't count.
  std::size_t prices = 0;
  for (const auto& [choiceId, answers] : dish.choicePrices)
    for (const auto& [answerId, price] : answers) {
      // Each entry starts from 0 rather than from the running seed, which keeps its hash free of
      // its position. A choice with no prices adds nothing, as in sameChoicePrices.
      std::size_t entry = 0;
      hashCombine(entry, choiceId);
      hashCombine(entry, answerId);
      entry ^= hashNumber(price) + (entry << 6);
      prices += entry;
    }
  hashCombine(seed, prices);
  return seed;
}

}  // namespace quorvel
