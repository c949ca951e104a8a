#pragma once

#include "features/menu/models/menu_category_model.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel {

// The colours a new category is given, in the order they are offered.
extern const std::array<std::uint32_t, 20> kCategoryPalette;

// By position, ties by name in plain character-code order (upper case before lower case).
std::vector<MenuCategoryModel> inOwnerOrder(std::vector<MenuCategoryModel> categories);
// 0 for none, else the largest position + 1.
std::int64_t nextCategoryPosition(const std::vector<MenuCategoryModel>& categories);
// The first palette colour no category uses; when all are used, the entry at count modulo 20.
std::uint32_t nextCategoryColour(const std::vector<MenuCategoryModel>& categories);

}  // namespace quorvel
