/*
 * Checks the shape geometry of tables: the table top, the footprint in cells, the chair spots and
 * the hit test, for each shape, seat count and rotation. TableGeometry::of hands out a shared
 * object per shape, seats and rotation, so tests hold references and compare a flat table with its
 * turned one. Lengths are in cells and angles in radians, with y growing downwards.
 */
#include "features/tables/models/table_geometry.h"

#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quorvel {
namespace {

constexpr double pi = std::numbers::pi;

struct Size {
  int w;
  int h;
};

// Top sizes before rotation by seats, for round, square and long.
Size expectedTop(TableShape shape, int seats) {
  // Indexed by seats - 1, so seats must be 1 to 20. A round top grows to 3 cells at 13 seats and
  // to 4 at 19; a square one grows at 9 and 17.
  static const int round[] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4};
  static const int square[] = {2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4};
  switch (shape) {
    case TableShape::round: return {round[seats - 1], round[seats - 1]};
    case TableShape::square: return {square[seats - 1], square[seats - 1]};
    // Half the seats rounded up, but at least 3 cells long: 7 seats give 4 x 2, and 1 seat still
    // gives 3 x 2.
    case TableShape::long_: return {std::max((seats + 1) / 2, 3), 2};
  }
  return {};
}

TEST(TableGeometry, TopAndFootprintForEverySeatCountAndShape) {
  for (TableShape shape : {TableShape::round, TableShape::square, TableShape::long_}) {
    for (int seats = 1; seats <= 20; ++seats) {
      const Size top = expectedTop(shape, seats);
      // The footprint is one cell larger than the top both ways, which leaves a half-cell margin
      // all round for chairs. That is why the top starts at 0.5, 0.5.
      const TableGeometry& flat = TableGeometry::of(shape, seats, 0);
      EXPECT_EQ(flat.columns(), top.w + 1) << seats;
      EXPECT_EQ(flat.rows(), top.h + 1) << seats;
      EXPECT_EQ(flat.top(), QRectF(0.5, 0.5, top.w, top.h)) << seats;
      EXPECT_EQ(flat.chairs().size(), static_cast<std::size_t>(seats));
      // A turn of 270 swaps width and height, but the margin stays the same.
      const TableGeometry& turned = TableGeometry::of(shape, seats, 270);
      EXPECT_EQ(turned.columns(), top.h + 1);
      EXPECT_EQ(turned.rows(), top.w + 1);
      EXPECT_EQ(turned.top(), QRectF(0.5, 0.5, top.h, top.w)) << seats;
    }
  }
}

TEST(TableGeometry, ChairsPerSide) {
  struct Case {
    int seats, w, h;
    // Chairs on the top, bottom, left and right side, in that order. The counts add up to the
    // seats: a fifth chair at a 2 x 2 top goes to the top side, giving 2, 1, 1, 1.
    std::array<int, 4> sides;
  };
  const Case cases[] = {
      {4, 2, 2, {1, 1, 1, 1}}, {5, 2, 2, {2, 1, 1, 1}}, {2, 2, 2, {1, 1, 0, 0}},  {6, 3, 2, {2, 2, 1, 1}},
      {8, 4, 2, {3, 3, 1, 1}}, {20, 10, 2, {8, 8, 2, 2}}, {1, 3, 2, {1, 0, 0, 0}}, {7, 2, 2, {2, 2, 2, 1}},
  };
  for (const Case& each : cases) EXPECT_EQ(chairsPerSide(each.seats, each.w, each.h), each.sides) << each.seats;
}

TEST(TableGeometry, SquareAndLongChairSpots) {
  // Chairs sit in the middle of the half-cell margin, 0.25 from the footprint's edge, and face
  // outwards, so the upper one has the angle -pi / 2.
  const TableGeometry& four = TableGeometry::of(TableShape::square, 4, 0);
  ASSERT_EQ(four.chairs().size(), 4u);
  EXPECT_EQ(four.chairs()[0], (ChairSpot{{1.5, 0.25}, -pi / 2}));  // top
  EXPECT_EQ(four.chairs()[1], (ChairSpot{{1.5, 2.75}, pi / 2}));   // bottom
  EXPECT_EQ(four.chairs()[2], (ChairSpot{{0.25, 1.5}, pi}));       // left
  EXPECT_EQ(four.chairs()[3], (ChairSpot{{2.75, 1.5}, 0}));        // right

  // Flat, six seats have a 3 x 2 top; a quarter turn makes it 2 x 3 and the footprint 3 x 4.
  const TableGeometry& six = TableGeometry::of(TableShape::long_, 6, 90);
  EXPECT_EQ(six.columns(), 3);
  EXPECT_EQ(six.rows(), 4);
  EXPECT_DOUBLE_EQ(six.top().width(), 2);
  EXPECT_DOUBLE_EQ(six.top().height(), 3);
}

TEST(TableGeometry, RoundChairsStartAboveTheCentre) {
  const TableGeometry& round = TableGeometry::of(TableShape::round, 13, 0);
  EXPECT_EQ(round.columns(), 4);
  // Thirteen seats have a top 3 wide, so the centre is 2, 2 and the radius 1.5. The chair stands
  // 0.25 further out, at 1.75.
  const QPointF first = round.chairs()[0].at;
  EXPECT_NEAR(first.x(), 2.0, 1e-9);
  EXPECT_NEAR(first.y(), 2.0 - 1.75, 1e-9);
  EXPECT_NEAR(round.chairs()[0].facing, -pi / 2, 1e-12);
}

TEST(TableGeometry, HalfTurnMirrorsChairsThroughTheCentre) {
  for (TableShape shape : {TableShape::round, TableShape::square, TableShape::long_}) {
    for (int seats : {1, 5, 9, 20}) {
      const TableGeometry& flat = TableGeometry::of(shape, seats, 0);
      const TableGeometry& half = TableGeometry::of(shape, seats, 180);
      EXPECT_EQ(half.columns(), flat.columns());
      EXPECT_EQ(half.rows(), flat.rows());
      EXPECT_EQ(half.top(), flat.top());
      for (std::size_t i = 0; i < flat.chairs().size(); ++i) {
        // Chairs keep their index when the table turns, so chair i can be compared directly. The
        // facing grows by pi without being wrapped into a range.
        EXPECT_NEAR(half.chairs()[i].at.x(), flat.columns() - flat.chairs()[i].at.x(), 1e-9);
        EXPECT_NEAR(half.chairs()[i].at.y(), flat.rows() - flat.chairs()[i].at.y(), 1e-9);
        EXPECT_NEAR(half.chairs()[i].facing, flat.chairs()[i].facing + pi, 1e-12);
      }
    }
  }
}

TEST(TableGeometry, QuarterTurnMovesTopChairsToTheRight) {
  const TableGeometry& flat = TableGeometry::of(TableShape::long_, 8, 0);
  const TableGeometry& quarter = TableGeometry::of(TableShape::long_, 8, 90);
  // Clockwise on screen: the chair on top of the flat table sits on the right, facing right.
  EXPECT_NEAR(quarter.chairs()[0].at.x(), quarter.columns() - 0.25, 1e-9);
  EXPECT_NEAR(quarter.chairs()[0].facing, flat.chairs()[0].facing + pi / 2, 1e-12);
}

TEST(TableGeometry, HitTestEdges) {
  // The top is a half-open rectangle, and each chair adds a disc of radius 0.2 whose rim counts.
  // At 2.6, 1.5 the right chair at 2.75, 1.5 is 0.15 away, which is a hit.
  const TableGeometry& square = TableGeometry::of(TableShape::square, 4, 0);  // top 0.5..2.5
  EXPECT_TRUE(square.contains({0.5, 0.5}));    // left and top edges count
  EXPECT_FALSE(square.contains({2.5, 1.0}));   // the right edge does not
  EXPECT_FALSE(square.contains({1.0, 2.5}));   // nor the bottom one
  EXPECT_FALSE(square.contains({2.5, 1.5}));   // and the right chair is 0.25 away
  EXPECT_TRUE(square.contains({2.6, 1.5}));    // off the top but within 0.2 of that chair
  EXPECT_TRUE(square.contains({2.75, 1.7}));   // exactly 0.2 from the right chair
  EXPECT_FALSE(square.contains({2.75, 1.71}));
  EXPECT_FALSE(square.contains({0.1, 0.1}));

  const TableGeometry& round = TableGeometry::of(TableShape::round, 2, 0);  // radius 1 around (1.5, 1.5)
  // The rim of a round top counts, unlike the right edge of a square one. The next point is 0.9
  // off the centre both ways, about 1.27 away, so it misses.
  EXPECT_TRUE(round.contains({2.5, 1.5}));
  EXPECT_FALSE(round.contains({0.6, 0.6}));  // inside the top's square, outside its circle
}

TEST(TableGeometry, EqualTriplesShareOneObjectAndBadInputsRaise) {
  // Addresses are compared, not values: the same triple must return the same object.
  EXPECT_EQ(&TableGeometry::of(TableShape::long_, 7, 90), &TableGeometry::of(TableShape::long_, 7, 90));
  EXPECT_NE(&TableGeometry::of(TableShape::long_, 7, 90), &TableGeometry::of(TableShape::long_, 7, 270));
  EXPECT_THROW(TableGeometry::of(TableShape::round, 0, 0), ArgumentError);
  EXPECT_THROW(TableGeometry::of(TableShape::round, 21, 0), ArgumentError);
  EXPECT_THROW(TableGeometry::of(TableShape::round, 4, 45), ArgumentError);
  EXPECT_EQ(nextTableRotation(0), 90);
  EXPECT_EQ(nextTableRotation(180), 270);
  EXPECT_EQ(nextTableRotation(270), 0);
  // A value that is not a quarter-turn step restarts at 0 instead of raising.
  EXPECT_EQ(nextTableRotation(45), 0);
}

}  // namespace
}  // namespace quorvel
