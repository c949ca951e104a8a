#pragma once

// The menu a new restaurant starts with: six categories without choices of their own and six
// preset choices, as the stored maps of the menu's documents (keys in stored order).

#include "core/data/firestore/value.h"

#include <string>
#include <vector>

namespace quorvel {

struct StarterDocument {
  std::string id;
  cloud::ValueMap data;
};

inline constexpr const char* kMainCategoryId = "cat_main";

std::vector<StarterDocument> starterCategories();
std::vector<StarterDocument> presetChoices();

}  // namespace quorvel
