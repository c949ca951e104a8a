/*
 * Reads numbers, lists and choice ids from stored menu maps, throwing MissingFieldException with
 * the field's key rather than passing on a doubtful value. textList goes the other way, for
 * writing.
 */
#include "features/menu/models/menu_stored_fields.h"

#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/error_types.h"

#include <cmath>

namespace quorvel::menu_fields {

double requiredFinite(const cloud::ValueMap& map, std::string_view key) {
  const double value = cloud::requiredNumber(map, key);
  if (!std::isfinite(value)) throw MissingFieldException(std::string(key));
  return value;
}

std::int64_t requiredWhole(const cloud::ValueMap& map, std::string_view key, std::int64_t min, std::int64_t max) {
  const std::int64_t value = cloud::requiredInt(map, key);
  // Both ends are allowed: with 0 to 10, 0 and 10 pass and 11 throws.
  if (value < min || value > max) throw MissingFieldException(std::string(key));
  return value;
}

const cloud::ValueArray& requiredList(const cloud::ValueMap& map, std::string_view key) {
  const cloud::Value* stored = map.find(key);
  // An absent field and one of another type end the same way. The result refers into map, so it
  // must not outlive it.
  const cloud::ValueArray* list = stored ? stored->arrayOrNull() : nullptr;
  if (!list) throw MissingFieldException(std::string(key));
  return *list;
}

std::vector<std::string> choiceIdsOf(const cloud::ValueArray& list) {
  std::vector<std::string> ids;
  ids.reserve(list.size());
  for (const auto& element : list) {
    const std::string* id = element.textOrNull();
    // One bad element refuses the whole list, so no choice silently vanishes from a dish.
    if (!id || id->empty()) throw MissingFieldException("choiceIds", "not a choice id");
    ids.push_back(*id);
  }
  return ids;
}

cloud::ValueArray textList(const std::vector<std::string>& texts) {
  cloud::ValueArray list;
  list.reserve(texts.size());
  for (const auto& text : texts) list.emplace_back(text);
  return list;
}

}  // namespace quorvel::menu_fields
