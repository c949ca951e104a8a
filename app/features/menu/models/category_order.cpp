/*
 * Sorts categories and picks the position and colour for a new one. The functions keep no state
 * and see only the list they are given, so a caller adding several must put each into the list
 * before asking again, or the answers repeat.
 */
#include "features/menu/models/category_order.h"

#include "features/menu/models/utf16_order.h"

#include <algorithm>
#include <limits>

namespace quorvel {

const std::array<std::uint32_t, 20> kCategoryPalette{
    0xFFE76F51, 0xFF2A9D8F, 0xFFE9C46A, 0xFF457B9D, 0xFF8D6E63, 0xFF7B6DDB, 0xFFF4A261,
    0xFFA2D729, 0xFFE63946, 0xFF2563EB, 0xFF0F9D58, 0xFF9333EA, 0xFF06B6D4, 0xFFF97316,
    0xFFEC4899, 0xFFB5179E, 0xFF1D3557, 0xFF3A0CA3, 0xFF43A047, 0xFFBA68C8};

std::vector<MenuCategoryModel> inOwnerOrder(std::vector<MenuCategoryModel> categories) {
  // Stable, so categories with the same position and name keep the order they came in.
  std::stable_sort(categories.begin(), categories.end(), [](const MenuCategoryModel& a, const MenuCategoryModel& b) {
    if (a.position != b.position) return a.position < b.position;
    return lessByUtf16(a.name, b.name);
  });
  return categories;
}

std::int64_t nextCategoryPosition(const std::vector<MenuCategoryModel>& categories) {
  if (categories.empty()) return 0;
  // Starts from a real position and not from 0, so negative ones count: -5 and -3 give -2.
  std::int64_t largest = categories.front().position;
  for (const auto& category : categories) largest = std::max(largest, category.position);
  // A stored position at the very top of the range can't be exceeded; the new one joins it.
  return largest == std::numeric_limits<std::int64_t>::max() ? largest : largest + 1;
}

std::uint32_t nextCategoryColour(const std::vector<MenuCategoryModel>& categories) {
  for (std::uint32_t colour : kCategoryPalette) {
    const bool used = std::any_of(categories.begin(), categories.end(),
                                  [&](const MenuCategoryModel& category) { return category.color == colour; });
    if (!used) return colour;
  }
  // With 23 categories and every colour in use, 23 % 20 picks index 3, 0xFF457B9D.
  return kCategoryPalette[categories.size() % kCategoryPalette.size()];
}

}  // namespace quorvel
