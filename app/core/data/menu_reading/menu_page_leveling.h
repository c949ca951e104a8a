#pragma once

// A phone photo of a printed page is rarely taken square to the page: the page shows as a
// lopsided four-sided shape, its lines sloping differently at its top and bottom, its columns
// leaning. One skew angle cannot level that; this finds the page's outline against what it lies
// on and maps it back to a rectangle.

#include <QImage>
#include <QPointF>

#include <array>
#include <optional>

namespace quorvel {

// The page's corners (top left, top right, bottom right, bottom left) in a greyscale photo
// where the page stands lighter than its surroundings; none where the page fills the photo, or
// no page-shaped light region is found.
std::optional<std::array<QPointF, 4>> menuPageCorners(const QImage& gray);

// The page cut out of the photo and mapped to an upright rectangle, or the photo as it is when
// no page outline was found or the page already stands square.
QImage levelledMenuPage(const QImage& gray);

}  // namespace quorvel
