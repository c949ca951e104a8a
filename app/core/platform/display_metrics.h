#pragma once

#include <optional>

namespace quorvel {

// The screen's physical pixel density, for printing previews. This platform does not tell it,
// so callers keep their own defaults.
struct DisplayMetrics {
  static std::optional<double> physicalXdpi() { return std::nullopt; }
};

}  // namespace quorvel
