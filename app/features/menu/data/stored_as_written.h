#pragma once

// What a stored menu document says, read from its raw map: whether a dish mentions a choice
// (unreadable dishes too), and whether an unconfirmed save is already in place on the server.

#include "core/data/firestore/value.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"

#include <optional>
#include <string>

namespace quorvel {

// The map's "choiceIds" is a list holding the id, or its "choicePrices" a map with the id as key.
bool dishMentionsChoice(const cloud::ValueMap& stored, const std::string& choiceId);
// Every key of the dish's stored map holds the same value (numbers by value: 12 is 12.0); other
// stored keys don't matter. False for none.
bool storedAsWritten(const std::optional<cloud::ValueMap>& stored, const MenuItemModel& dish);
// Every stored key is "linkedAt" or a key of the cleaned choice's map, and each of those holds
// the same value. False for none.
bool choiceStoredAsWritten(const std::optional<cloud::ValueMap>& stored, const MenuChoice& choice);
// Maps: the same keys with the same values, in any order; lists: the same values in order;
// numbers by value; anything else equal.
bool sameStoredValue(const cloud::Value& a, const cloud::Value& b);

}  // namespace quorvel
