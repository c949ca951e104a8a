#pragma once

// Strict reads of the menu documents' fields beyond the shared required readers. A number that
// is not finite, or a whole number outside its field's range, makes the field unreadable: such a
// value would otherwise surface later as a broken price or colour in ordering and import.

#include "core/data/firestore/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::menu_fields {

// A finite number, whole or fractional, as a double.
double requiredFinite(const cloud::ValueMap& map, std::string_view key);
// A number truncated toward zero, within [min, max].
std::int64_t requiredWhole(const cloud::ValueMap& map, std::string_view key, std::int64_t min, std::int64_t max);
// The stored list, or MissingFieldException(key) when it is no list.
const cloud::ValueArray& requiredList(const cloud::ValueMap& map, std::string_view key);
// Every element a non-empty text, else unreadable with "not a choice id".
std::vector<std::string> choiceIdsOf(const cloud::ValueArray& list);

cloud::ValueArray textList(const std::vector<std::string>& texts);

}  // namespace quorvel::menu_fields
