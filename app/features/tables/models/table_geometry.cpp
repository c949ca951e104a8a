/*
 * Works out how a table of a given shape, seat count and quarter turn fills the grid, in units of
 * one cell. The top and chairs are first laid out unturned, with half a cell left around the top
 * for chairs, and then turned as a whole about the centre. Layouts come from a table shared by the
 * whole process, so of checks its arguments before it computes an index. withinReach tests a point
 * against the turned shape.
 */
#include "features/tables/models/table_geometry.h"

#include "core/errors/exceptions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace quorvel {
namespace {

constexpr double pi = std::numbers::pi;
// Serves both as the chair radius in withinReach and as half the side of the chair boxes in
// reach_. Keep them equal, so that reach_ encloses every point withinReach accepts.
constexpr double chairReach = 0.2;

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

bool isQuarterTurn(int rotation) { return rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270; }

// Numbers the triples without gaps, turn fastest, then seats, then shape. Shape value 1 with 4
// seats at 90 gives (20 + 3) * 4 + 1 = 93. The 240 slots suffice only while the shape values are 0
// to 2.
std::size_t cacheIndex(TableShape shape, int seats, int rotation) {
  return (static_cast<std::size_t>(shape) * 20 + static_cast<std::size_t>(seats - 1)) * 4 +
         static_cast<std::size_t>(rotation / 90);
}

void requireValid(int seats, int rotation) {
  if (seats < 1 || seats > 20) throw ArgumentError("seats: not from 1 to 20: " + std::to_string(seats));
  if (!isQuarterTurn(rotation)) throw ArgumentError("rotation: not a quarter turn: " + std::to_string(rotation));
}

}  // namespace

// Shares the chairs out by side length, in the order top, bottom, left, right: each side gets the
// whole part of its quota, and the chairs left over go to the largest fractions. For 5 seats on a
// 3 by 2 top the quotas are 1.5, 1.5, 1 and 1, so one chair is left and the result is 2, 1, 1, 1.
std::array<int, 4> chairsPerSide(int seats, int topWidth, int topHeight) {
  const std::array<int, 4> lengths{topWidth, topWidth, topHeight, topHeight};
  const double perimeter = 2.0 * (topWidth + topHeight);
  std::array<int, 4> counts{};
  std::array<double, 4> fractions{};
  int remainder = seats;
  for (int side = 0; side < 4; ++side) {
    const double quota = seats * static_cast<double>(lengths[side]) / perimeter;
    counts[side] = static_cast<int>(std::floor(quota));
    fractions[side] = quota - counts[side];
    remainder -= counts[side];
  }
  std::array<int, 4> order{0, 1, 2, 3};
  // The sort must be stable: on equal fractions the earlier side wins, which keeps the layout
  // predictable.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return fractions[a] > fractions[b]; });
  for (int i = 0; i < 4 && remainder > 0; ++i, --remainder) ++counts[order[i]];
  return counts;
}

int nextTableRotation(int rotation) {
  switch (rotation) {
    case 0: return 90;
    case 90: return 180;
    case 180: return 270;
    // Takes 270 back to 0, and any other value too.
    default: return 0;
  }
}

TableGeometry TableGeometry::build(TableShape shape, int seats, int rotation) {
  requireValid(seats, rotation);

  // Size of the top alone, before turning. A round top for 13 seats is 3 by 3, a square one for 9
  // is 3 by 3, and a long one for 8 is 4 by 2.
  int w = 0;
  int h = 0;
  switch (shape) {
    case TableShape::round: w = h = std::max(ceilDiv(seats, 6), 2); break;
    case TableShape::square: w = h = std::max(ceilDiv(seats, 8) + 1, 2); break;
    case TableShape::long_: w = std::max(ceilDiv(seats, 2), 3), h = 2; break;
  }

  std::vector<ChairSpot> chairs;
  chairs.reserve(static_cast<std::size_t>(seats));
  if (shape == TableShape::round) {
    const QPointF centre(0.5 + w / 2.0, 0.5 + h / 2.0);
    // Puts chair centres a quarter cell outside the edge. The first sits at the top, because y
    // grows downwards.
    const double radius = w / 2.0 + 0.25;
    for (int i = 0; i < seats; ++i) {
      const double angle = i * 2 * pi / seats - pi / 2;
      chairs.push_back({centre + QPointF(std::cos(angle), std::sin(angle)) * radius, angle});
    }
  } else {
    const auto [onTop, onBottom, onLeft, onRight] = chairsPerSide(seats, w, h);
    // Chairs divide a side into equal gaps: two on a side of 3 stand at 1.5 and 2.5. The angles
    // point away from the table.
    for (int k = 1; k <= onTop; ++k) chairs.push_back({{k * w / (onTop + 1.0) + 0.5, 0.25}, -pi / 2});
    for (int k = 1; k <= onBottom; ++k) chairs.push_back({{k * w / (onBottom + 1.0) + 0.5, h + 0.75}, pi / 2});
    for (int k = 1; k <= onLeft; ++k) chairs.push_back({{0.25, k * h / (onLeft + 1.0) + 0.5}, pi});
    for (int k = 1; k <= onRight; ++k) chairs.push_back({{w + 0.75, k * h / (onRight + 1.0) + 0.5}, 0});
  }

  TableGeometry geometry;
  geometry.shape_ = shape;
  geometry.seats_ = seats;
  geometry.rotation_ = rotation;
  const bool odd = (rotation / 90) % 2 == 1;
  geometry.columns_ = odd ? h + 1 : w + 1;
  geometry.rows_ = odd ? w + 1 : h + 1;
  // Quarter turns are exact: cos and sin rounded to whole numbers.
  const double alpha = rotation * pi / 180;
  const double cosA = std::round(std::cos(alpha));
  const double sinA = std::round(std::sin(alpha));
  // An odd turn swaps columns and rows, so points are taken relative to the old centre and put
  // back around the new one. With a 3 by 2 top at 90, the chair at (1.5, 0.25) goes to (2.75,
  // 1.5), on the right side.
  const QPointF before((w + 1) / 2.0, (h + 1) / 2.0);
  const QPointF after(geometry.columns_ / 2.0, geometry.rows_ / 2.0);
  const auto turn = [&](QPointF p) {
    const QPointF d = p - before;
    return after + QPointF(d.x() * cosA - d.y() * sinA, d.x() * sinA + d.y() * cosA);
  };
  const double topWidth = odd ? h : w;
  const double topHeight = odd ? w : h;
  geometry.top_ = QRectF(after.x() - topWidth / 2, after.y() - topHeight / 2, topWidth, topHeight);
  for (ChairSpot& chair : chairs) {
    chair.at = turn(chair.at);
    // The angle is not wrapped and can exceed a full turn.
    chair.facing += alpha;
  }
  geometry.chairs_ = std::move(chairs);
  // Must follow the turning, since it unites the turned top with the turned chairs.
  geometry.reach_ = geometry.top_;
  for (const ChairSpot& chair : geometry.chairs_)
    geometry.reach_ |= QRectF(chair.at - QPointF(chairReach, chairReach), QSizeF(2 * chairReach, 2 * chairReach));
  return geometry;
}

const TableGeometry& TableGeometry::of(TableShape shape, int seats, int rotation) {
  requireValid(seats, rotation);
  // Every triple is built at first use, once for the process (3 shapes x 20 seats x 4 turns).
  static const auto built = [] {
    std::vector<std::unique_ptr<const TableGeometry>> all(3 * 20 * 4);
    for (TableShape each : {TableShape::round, TableShape::square, TableShape::long_})
      for (int s = 1; s <= 20; ++s)
        for (int r = 0; r < 360; r += 90)
          all[cacheIndex(each, s, r)] = std::make_unique<const TableGeometry>(build(each, s, r));
    return all;
  }();
  // The entries are not changed after they are built, so callers may keep the reference while the
  // process runs.
  return *built[cacheIndex(shape, seats, rotation)];
}

// Distances are compared squared.
bool TableGeometry::withinReach(QPointF point) const {
  const auto within = [&point](QPointF centre, double radius) {
    const QPointF d = point - centre;
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
  };
  // A round top is tested as a circle, edge included. Other tops leave out their right and bottom
  // edges.
  if (shape_ == TableShape::round) {
    if (within(top_.center(), top_.width() / 2)) return true;
  } else if (point.x() >= top_.left() && point.x() < top_.right() && point.y() >= top_.top() &&
             point.y() < top_.bottom()) {
    return true;
  }
  return std::any_of(chairs_.begin(), chairs_.end(),
                     [&](const ChairSpot& chair) { return within(chair.at, chairReach); });
}

// The cache index differs for each valid triple, so it serves as a hash without collisions.
std::size_t TableGeometryHash::operator()(const TableGeometry& geometry) const {
  return cacheIndex(geometry.shape(), geometry.seats(), geometry.rotation());
}

}  // namespace quorvel
