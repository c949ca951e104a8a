/*
 * Only the shorter side counts and the limit is inclusive: 1600 by 900 gives 1.2, 1600 by 899
 * gives 1.0.
 */
#include "core/theme/display_scale.h"

#include <algorithm>

namespace quorvel {

UiScale UiScale::of(const QSizeF& logicalSize) {
  const double shortSide = std::min(logicalSize.width(), logicalSize.height());
  return UiScale{shortSide >= largeShortSide ? largeFactor : 1.0};
}

}  // namespace quorvel
