#pragma once

#include "core/data/firestore/value.h"
#include "core/providers/shared_list.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// A category of dishes with its colour, its place in the owner's order and the choices asked of
// every dish in it.
struct MenuCategoryModel {
  std::string id;
  std::string name;  // stored cleaned (cleanCategoryName)
  std::uint32_t color = 0;  // ARGB, alpha in the top byte
  std::int64_t position = 0;
  SharedList<std::string> choiceIds;

  MenuCategoryModel withName(std::string value) const;
  MenuCategoryModel withColor(std::uint32_t value) const;
  MenuCategoryModel withPosition(std::int64_t value) const;
  MenuCategoryModel withChoiceIds(std::vector<std::string> value) const;

  // {"id", "name", "color", "position", "choiceIds"}.
  cloud::ValueMap toMap() const;
  // MissingFieldException names the first field that is missing or doesn't read; a colour must
  // lie in 0..0xFFFFFFFF.
  static MenuCategoryModel fromMap(const cloud::ValueMap& map);

  bool operator==(const MenuCategoryModel&) const = default;
};

std::size_t hashOf(const MenuCategoryModel& category);

}  // namespace quorvel

template <>
struct std::hash<quorvel::MenuCategoryModel> {
  std::size_t operator()(const quorvel::MenuCategoryModel& category) const { return quorvel::hashOf(category); }
};
