#pragma once

#include "features/tables/models/table_shape.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <cstddef>
#include <vector>

namespace quorvel {

// One chair: its point in cell units within the footprint and the direction from the table
// towards it in radians (0 right, pi/2 down).
struct ChairSpot {
  QPointF at;
  double facing = 0;
  bool operator==(const ChairSpot&) const = default;
};

// The footprint, top and chairs of one (shape, seats, rotation) in cell units, origin at the
// footprint's top-left corner. Built once per triple and shared: every caller goes through of().
class TableGeometry {
 public:
  // Seats outside 1..20 or a rotation other than a quarter turn raise an ArgumentError.
  static const TableGeometry& of(TableShape shape, int seats, int rotation);

  TableShape shape() const { return shape_; }
  int seats() const { return seats_; }
  int rotation() const { return rotation_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const QRectF& top() const { return top_; }
  const std::vector<ChairSpot>& chairs() const { return chairs_; }

  // Hit test of a point in cell units of the footprint: the top, or within 0.2 of a chair.
  bool contains(QPointF point) const {
    // Most taps miss most tables: the box around the top and every chair's reach rules them out
    // here, inline, before any distance is measured.
    if (point.x() < reach_.left() || point.x() > reach_.right() || point.y() < reach_.top() ||
        point.y() > reach_.bottom())
      return false;
    return withinReach(point);
  }

  // Geometry is determined by its triple.
  bool operator==(const TableGeometry& other) const {
    return shape_ == other.shape_ && seats_ == other.seats_ && rotation_ == other.rotation_;
  }

  static TableGeometry build(TableShape shape, int seats, int rotation);

 private:
  TableGeometry() = default;
  bool withinReach(QPointF point) const;

  TableShape shape_ = TableShape::round;
  int seats_ = 1;
  int rotation_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  QRectF top_;
  QRectF reach_;  // the top and every chair's reach: nothing outside it is hit
  std::vector<ChairSpot> chairs_;
};

struct TableGeometryHash {
  std::size_t operator()(const TableGeometry& geometry) const;
};

// Chairs on each side of a w x h top, as [top, bottom, left, right].
std::array<int, 4> chairsPerSide(int seats, int topWidth, int topHeight);

// 0 -> 90 -> 180 -> 270 -> 0; anything else gives 0.
int nextTableRotation(int rotation);

}  // namespace quorvel
