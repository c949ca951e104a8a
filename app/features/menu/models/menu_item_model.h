#pragma once

#include "core/data/firestore/value.h"
#include "features/menu/models/ordered_map.h"
#include "core/providers/shared_list.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// One dish of the menu.
struct MenuItemModel {
  std::string id;  // a dish made in the dish editor: microseconds since the epoch as text
  std::string name;
  std::string categoryId;
  double basePrice = 0;  // major units
  bool isAvailable = true;
  std::string description;  // empty when the dish has none
  SharedList<std::string> choiceIds;  // its own choices, asked after the category's
  ChoicePrices choicePrices;  // its own price of an answer, in place of the answer's priceDelta

  MenuItemModel withCategoryId(std::string value) const;
  MenuItemModel withChoiceIds(std::vector<std::string> value) const;
  MenuItemModel withChoicePrices(ChoicePrices value) const;

  // {"id", "name", "categoryId", "basePrice", "isAvailable", "description", "choiceIds",
  // "choicePrices"}; own prices through choicePricesToMap.
  cloud::ValueMap toMap() const;
  // MissingFieldException names the first field that is missing or doesn't read.
  static MenuItemModel fromMap(const cloud::ValueMap& map);

  // Same fields, choiceIds in order, own prices by sameChoicePrices.
  bool operator==(const MenuItemModel& other) const;
};

// The stored form: each non-empty inner map copied, empty ones left out.
cloud::ValueMap choicePricesToMap(const ChoicePrices& prices);
// The stored "choicePrices" of a dish map (see MenuItemModel::fromMap for the refusals).
ChoicePrices choicePricesFromMap(const cloud::ValueMap& map);
// Equal in stored form: the same choices, and for each the same answers with equal prices,
// whatever their order.
bool sameChoicePrices(const ChoicePrices& a, const ChoicePrices& b);

std::size_t hashOf(const MenuItemModel& dish);

}  // namespace quorvel

template <>
struct std::hash<quorvel::MenuItemModel> {
  std::size_t operator()(const quorvel::MenuItemModel& dish) const { return quorvel::hashOf(dish); }
};
