#pragma once

namespace quorvel {

// Where a scrolled view stands after showing a span of its content (top to bottom, content
// coordinates): unchanged when the span is already in view, else moved the least that shows it
// with `margin` around it (its top when it is taller than the view), never past either end.
double scrolledToShow(double contentY, double viewHeight, double contentHeight, double top, double bottom,
                      double margin);

}  // namespace quorvel
