/*
 * Gives a choice's answers their changed copies, their stored form, a blank starting value and a
 * hash. toMap and fromMap share the same keys, so a key renamed in one must be renamed in the
 * other.
 */
#include "features/menu/models/choice_answer.h"

#include "core/data/firestore/tolerant_parse.h"
#include "features/menu/models/hash_combine.h"
#include "features/menu/models/menu_ids.h"
#include "features/menu/models/menu_stored_fields.h"

namespace quorvel {

ChoiceAnswer ChoiceAnswer::withName(std::string value) const {
  ChoiceAnswer copy = *this;
  copy.name = std::move(value);
  return copy;
}

ChoiceAnswer ChoiceAnswer::withPriceDelta(double value) const {
  ChoiceAnswer copy = *this;
  copy.priceDelta = value;
  return copy;
}

ChoiceAnswer ChoiceAnswer::withIsDefault(bool value) const {
  ChoiceAnswer copy = *this;
  copy.isDefault = value;
  return copy;
}

cloud::ValueMap ChoiceAnswer::toMap() const {
  return {{"id", id}, {"name", name}, {"priceDelta", priceDelta}, {"isDefault", isDefault}};
}

// Each field goes through a required reader, with no fallback value given here.
ChoiceAnswer ChoiceAnswer::fromMap(const cloud::ValueMap& map) {
  ChoiceAnswer answer;
  answer.id = cloud::requiredString(map, "id");
  answer.name = cloud::requiredString(map, "name");
  answer.priceDelta = menu_fields::requiredFinite(map, "priceDelta");
  answer.isDefault = cloud::requiredBool(map, "isDefault");
  return answer;
}

// New answers differ only in their id until they are edited.
ChoiceAnswer newChoiceAnswer() { return ChoiceAnswer{newAnswerId(), "", 0, false}; }

// Each field is mixed into the running seed in turn. Equal answers must hash alike, so a field
// added here must also count in equality.
std::size_t hashOf(const ChoiceAnswer& answer) {
  std::size_t seed = 0;
  hashCombine(seed, answer.id);
  hashCombine(seed, answer.name);
  seed ^= hashNumber(answer.priceDelta) + (seed << 6);
  hashCombine(seed, answer.isDefault);
  return seed;
}

}  // namespace quorvel
