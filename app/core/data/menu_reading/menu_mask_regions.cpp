/*
 * Flood-fills each region from its first cell in row order, with a stack of its own, so a large
 * region does not deepen any recursion.
 */
#include "core/data/menu_reading/menu_mask_regions.h"

namespace quorvel {

void forEachMaskRegion(const std::vector<std::uint8_t>& mask, int width, int height,
                       const std::function<void(const std::vector<int>&)>& visit) {
  std::vector<std::uint8_t> seen(mask.size(), 0);
  std::vector<int> stack, region;
  for (int start = 0; start < width * height; ++start) {
    if (!mask[std::size_t(start)] || seen[std::size_t(start)]) continue;
    region.clear();
    stack.push_back(start);
    seen[std::size_t(start)] = 1;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      region.push_back(at);
      const int x = at % width, y = at / width;
      const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : neighbours) {
        // Checked as x and y: at width 5, index 4 + 1 is the next row's start, not a neighbour.
        if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height) continue;
        const int next = n[1] * width + n[0];
        if (mask[std::size_t(next)] && !seen[std::size_t(next)]) {
          // Marked when pushed, so a cell reached from two neighbours is stacked once.
          seen[std::size_t(next)] = 1;
          stack.push_back(next);
        }
      }
    }
    // The vector is reused for the next region, so a visitor must copy what it keeps.
    visit(region);
  }
}

}  // namespace quorvel
