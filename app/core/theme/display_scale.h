#pragma once

#include <QSizeF>

namespace quorvel {

// How much bigger the app shell draws itself: 1.2 once the shorter side of the view reaches
// 900 logical pixels, 1.0 otherwise. Read on every layout, so a resize changes it at once.
struct UiScale {
  double factor = 1.0;

  static constexpr double largeFactor = 1.2;
  static constexpr double largeShortSide = 900.0;

  static UiScale of(const QSizeF& logicalSize);
};

}  // namespace quorvel
