#include "features/table_service/presentation/floor_view_math.h"

#include "features/table_service/presentation/floor_table_item.h"

#include "features/tables/models/table_geometry.h"
#include "features/tables/models/table_shape.h"

#include <QMatrix4x4>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

TEST(FloorViewMath, CellSizeFitsTheRoomAndGivesWayToTheTray) {
  EXPECT_DOUBLE_EQ(floorCellSize(960, 540, 32, 18, false), 30);
  EXPECT_NEAR(floorCellSize(960, 540, 32, 18, true), 430.0 / 18, 1e-9);
  EXPECT_NEAR(floorCellSize(960, 540, 32, 18, true), 23.9, 0.05);
  // Width-bound room.
  EXPECT_DOUBLE_EQ(floorCellSize(300, 900, 30, 12, false), 10);
  // Too short for anything but the tray.
  EXPECT_LE(floorCellSize(960, 100, 32, 18, true), 0);
  EXPECT_EQ(floorCellSize(960, 540, 0, 18, false), 0);
}

TEST(FloorViewMath, DropCellRoundsTheCornerHalvesAwayFromZero) {
  struct Case {
    QPointF pointer, grab;
    DropCell expected;
  };
  const Case cases[] = {
      {{10.0, 5.0}, {1.6, 0.4}, {8, 5}},   // 8.4 -> 8, 4.6 -> 5
      {{3.5, 2.5}, {0, 0}, {4, 3}},        // halves up
      {{1.0, 1.0}, {1.5, 2.5}, {-1, -2}},  // negative halves away from zero
      {{0.2, 0.2}, {0.2, 0.2}, {0, 0}},
  };
  for (const Case& each : cases) EXPECT_EQ(dropCell(each.pointer, each.grab), each.expected) << each.pointer.x();
}

TEST(FloorViewMath, FootprintMiddleIsHalfTheFootprint) {
  const TableGeometry& square = TableGeometry::of(TableShape::square, 4, 0);
  EXPECT_EQ(footprintMiddle(square), QPointF(square.columns() / 2.0, square.rows() / 2.0));
  const TableGeometry& longer = TableGeometry::of(TableShape::long_, 8, 90);
  EXPECT_EQ(footprintMiddle(longer), QPointF(longer.columns() / 2.0, longer.rows() / 2.0));
}

TEST(FloorViewMath, ZoomIsTheLargestAxisScaleAndPointersUndoIt) {
  QMatrix4x4 transform;
  EXPECT_DOUBLE_EQ(zoomOf(transform), 1);
  transform.translate(40, 20);
  transform.scale(2.5, 1.5);
  EXPECT_NEAR(zoomOf(transform), 2.5, 1e-6);

  // A floor box at (100, 50) with 30-pixel cells, zoomed 2x about the origin and panned.
  QMatrix4x4 zoomed;
  zoomed.translate(-60, -10);
  zoomed.scale(2);
  const QPointF cellCorner(100 + 3 * 30, 50 + 2 * 30);  // cell (3, 2) unzoomed
  const QPointF onScreen = zoomed.map(cellCorner);
  const QPointF cells = pointerCells(zoomed, onScreen, {100, 50}, 30);
  EXPECT_NEAR(cells.x(), 3, 1e-6);
  EXPECT_NEAR(cells.y(), 2, 1e-6);
}

// A drag pans the zoomed floor but never past its edges; at the whole room's scale nothing moves.
TEST(FloorViewMath, PanningKeepsTheZoomedFloorOverItsViewport) {
  QMatrix4x4 twice;
  twice.scale(2);  // an 800 x 400 viewport zoomed 2x about its corner: pans from -800 to 0, -400 to 0
  QMatrix4x4 twicePanned = twice;
  twicePanned(0, 3) = -300;
  twicePanned(1, 3) = -100;
  struct Case {
    const char* what;
    QMatrix4x4 transform;
    QPointF delta;
    QPointF translation;
  };
  const Case cases[] = {
      {"whole room", QMatrix4x4(), {-120, 45}, {0, 0}},
      {"zoomed, within the floor", twicePanned, {-50, 40}, {-350, -60}},
      {"past the left and top edges", twicePanned, {500, 300}, {0, 0}},
      {"past the right and bottom edges", twicePanned, {-900, -900}, {-800, -400}},
  };
  for (const Case& c : cases) {
    const QMatrix4x4 out = pannedBy(c.transform, c.delta, {800, 400});
    EXPECT_DOUBLE_EQ(out(0, 3), c.translation.x()) << c.what;
    EXPECT_DOUBLE_EQ(out(1, 3), c.translation.y()) << c.what;
    EXPECT_DOUBLE_EQ(zoomOf(out), zoomOf(c.transform)) << c.what;
  }
}

TEST(FloorViewMath, TealRingWinsOverRed) {
  EXPECT_EQ(tableRingColour(true, true), selectionTeal());
  EXPECT_EQ(tableRingColour(true, false), selectionTeal());
  EXPECT_EQ(tableRingColour(false, true), overlapRed());
  EXPECT_EQ(tableRingColour(false, false), std::nullopt);
}

TEST(FloorViewMath, LabelBoxIsTheInsetTopAndTheSquareInsideARoundTop) {
  const double s = 40;
  const TableGeometry& square = TableGeometry::of(TableShape::square, 4, 0);
  const QRectF top(square.top().topLeft() * s, square.top().size() * s);
  EXPECT_EQ(tableLabelBox(square, s), top.adjusted(4, 4, -4, -4));

  const TableGeometry& round = TableGeometry::of(TableShape::round, 4, 0);
  const QRectF roundTop(round.top().topLeft() * s, round.top().size() * s);
  const QRectF box = tableLabelBox(round, s);
  EXPECT_NEAR(box.width(), roundTop.width() / std::sqrt(2.0) - 8, 1e-9);
  EXPECT_NEAR(box.center().x(), roundTop.center().x(), 1e-9);
  // The inscribed square's corners stay inside the circle.
  const double radius = roundTop.width() / 2;
  EXPECT_LT(std::hypot(box.right() - roundTop.center().x(), box.bottom() - roundTop.center().y()), radius);

  // Tiny cells still leave a box at least a pixel wide.
  EXPECT_GE(tableLabelBox(round, 0.5).width(), 1);
}

TEST(FloorViewMath, RoomSlidersMoveInStepsOfTwoAndStopAtTheMinimum) {
  EXPECT_EQ((kRoomSliderMax - kRoomSliderMin) / kRoomSliderSteps, 2);
  struct Case {
    double moved;
    int minimum, current;
    std::optional<int> reported;
  };
  const Case cases[] = {
      {24, 12, 20, 24},
      {14, 18, 20, 18},              // below the minimum reports the minimum
      {12, 18, 18, std::nullopt},    // already at the minimum: silent
      {20.4, 12, 20, std::nullopt},  // rounds to the current value
      {21.6, 12, 20, 22},
  };
  for (const Case& each : cases)
    EXPECT_EQ(roomSliderReport(each.moved, each.minimum, each.current), each.reported) << each.moved;
}

TEST(FloorTableItem, TakesTapsOnlyWhereTheGeometryHasTheTable) {
  FloorTableItem item;
  item.setShape(int(TableShape::round));
  item.setSeats(4);
  item.setCellSize(30);
  const TableGeometry& geometry = TableGeometry::of(TableShape::round, 4, 0);
  EXPECT_EQ(item.footprintWidth(), geometry.columns() * 30);
  // The empty corners of a round table's footprint take no tap; its middle does.
  EXPECT_FALSE(item.contains({1, 1}));
  EXPECT_FALSE(item.contains({item.footprintWidth() - 1, item.footprintHeight() - 1}));
  EXPECT_TRUE(item.contains({item.footprintWidth() / 2, item.footprintHeight() / 2}));
  for (double x = 0; x < item.footprintWidth(); x += 7)
    for (double y = 0; y < item.footprintHeight(); y += 7)
      EXPECT_EQ(item.contains({x, y}), geometry.contains(QPointF(x, y) / 30)) << x << "," << y;
  // No shape: nothing to hit.
  item.setShape(-1);
  EXPECT_FALSE(item.contains({45, 45}));
}

}  // namespace
}  // namespace quorvel
