#pragma once

#include "features/menu/models/menu_choice.h"

#include <string>
#include <string_view>

namespace quorvel {

// Names of dishes, categories, choices and answers are compared only by their keys: trimmed, in
// lower case, every run of white space (the till's one white-space class) made one space. An
// empty key matches nothing.
std::string menuNameKey(std::string_view name);
// Empty when the dish name's key is; else the category's key + "::" + the dish's key.
std::string menuDishKeyOf(std::string_view categoryName, std::string_view dishName);
// Empty when the choice name's key is; else name key, pick, limit, must-ask and the answers
// (key:micro-units:default, joined by "|"), joined by "::". Throws ArgumentError for a price
// that money can't hold.
std::string menuChoiceKey(const MenuChoice& choice);

// The text with the till's white space trimmed from both ends.
std::string trimmedName(std::string_view name);
bool isBlankName(std::string_view name);

}  // namespace quorvel
