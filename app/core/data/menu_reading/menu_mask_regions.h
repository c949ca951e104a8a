#pragma once

// The connected regions of a mask of pixels (or cells) set to one, four neighbours apart: the
// page's light outline, the dark bands behind headings.

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvel {

// Calls `visit` once for each region with the indices (y * width + x) of its members.
void forEachMaskRegion(const std::vector<std::uint8_t>& mask, int width, int height,
                       const std::function<void(const std::vector<int>&)>& visit);

}  // namespace quorvel
