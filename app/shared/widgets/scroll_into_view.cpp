/*
 * Computes the scroll offset that brings a span of content into view, kept between the content's
 * two ends.
 */
#include "shared/widgets/scroll_into_view.h"

#include <algorithm>

namespace quorvel {

double scrolledToShow(double contentY, double viewHeight, double contentHeight, double top, double bottom,
                      double margin) {
  // Content shorter than the view gives 0 here, because std::clamp needs an upper bound not below
  // its lower one.
  const double last = std::max(0.0, contentHeight - viewHeight);
  double wanted = contentY;
  if (bottom - top + 2 * margin > viewHeight || top - margin < contentY) {
    wanted = top - margin;
  } else if (bottom + margin > contentY + viewHeight) {
    // From offset 0 in a view of 100, a span of 120 to 140 with margin 10 gives 50.
    wanted = bottom + margin - viewHeight;
  }
  return std::clamp(wanted, 0.0, last);
}

}  // namespace quorvel
