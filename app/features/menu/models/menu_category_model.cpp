/*
 * Copies, stores, reads and hashes a menu category. The with methods change one field on a copy
 * and leave the original as it was. toMap and fromMap must agree on field names and number types,
 * since what one writes the other reads back strictly.
 */
#include "features/menu/models/menu_category_model.h"

#include "core/data/firestore/tolerant_parse.h"
#include "features/menu/models/hash_combine.h"
#include "features/menu/models/menu_stored_fields.h"

#include <limits>

namespace quorvel {

MenuCategoryModel MenuCategoryModel::withName(std::string value) const {
  MenuCategoryModel copy = *this;
  copy.name = std::move(value);
  return copy;
}

MenuCategoryModel MenuCategoryModel::withColor(std::uint32_t value) const {
  MenuCategoryModel copy = *this;
  copy.color = value;
  return copy;
}

MenuCategoryModel MenuCategoryModel::withPosition(std::int64_t value) const {
  MenuCategoryModel copy = *this;
  copy.position = value;
  return copy;
}

MenuCategoryModel MenuCategoryModel::withChoiceIds(std::vector<std::string> value) const {
  MenuCategoryModel copy = *this;
  copy.choiceIds = std::move(value);
  return copy;
}

cloud::ValueMap MenuCategoryModel::toMap() const {
  // The colour is widened to 64 bits because an opaque one such as 0xFF000000, which is
  // 4278190080, doesn't fit a signed 32-bit number.
  return {{"id", id},
          {"name", name},
          {"color", static_cast<std::int64_t>(color)},
          {"position", position},
          {"choiceIds", menu_fields::textList(choiceIds)}};
}

MenuCategoryModel MenuCategoryModel::fromMap(const cloud::ValueMap& map) {
  MenuCategoryModel category;
  // The list is looked up before the other fields, so a map lacking both "choiceIds" and "id" is
  // reported for "choiceIds".
  const cloud::ValueArray& choiceIds = menu_fields::requiredList(map, "choiceIds");
  category.id = cloud::requiredString(map, "id");
  category.name = cloud::requiredString(map, "name");
  // The range check comes before the cast, which would otherwise wrap a larger number silently
  // into a different colour.
  category.color = static_cast<std::uint32_t>(menu_fields::requiredWhole(map, "color", 0, 0xFFFFFFFFLL));
  category.position = menu_fields::requiredWhole(map, "position", std::numeric_limits<std::int64_t>::min(),
                                                 std::numeric_limits<std::int64_t>::max());
  category.choiceIds = menu_fields::choiceIdsOf(choiceIds);
  return category;
}

std::size_t hashOf(const MenuCategoryModel& category) {
  // A field added to the category may be left out here, but nothing may go in that can differ
  // between equal categories, or hashed lookups would miss them. The ids are mixed in one after
  // another, so their order affects the hash.
  std::size_t seed = 0;
  hashCombine(seed, category.id);
  hashCombine(seed, category.name);
  hashCombine(seed, category.color);
  hashCombine(seed, category.position);
  for (const auto& id : category.choiceIds) hashCombine(seed, id);
  return seed;
}

}  // namespace quorvel
