/*
 * Checks that a size gives the scale factor 1.2 once its shorter side is at least 900, in either
 * orientation, and 1.0 below that, down to an empty size.
 */
#include "core/theme/display_scale.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(UiScale, GrowsOnlyWhenTheShorterSideReaches900) {
  struct Case {
    double width, height, factor;
  };
  const Case cases[] = {
      {1920, 1080, 1.2}, {1280, 720, 1.0}, {900, 900, 1.2}, {1600, 899.5, 1.0},
      {1080, 1920, 1.2},  // rotated: the shorter side counts
      {899, 4000, 1.0},   {0, 0, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(UiScale::of(QSizeF(c.width, c.height)).factor, c.factor) << c.width << "x" << c.height;
}

}  // namespace
}  // namespace quorvel
