#pragma once

// The arithmetic of the floor room view, apart from any window: the cell size a room is drawn
// at, where a dragged table lands, the pan-and-zoom scale, the colours that carry meaning and
// the room-size sliders' steps.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <string>

class QMatrix4x4;

namespace quorvel {

class TableGeometry;

// What travels with a dragged table: the pointer's offset in screen pixels inside the dragged
// picture, and in cells inside the footprint (none for a table without a shape).
struct LayoutDrag {
  std::string tableId;
  QPointF anchor;
  std::optional<QPointF> grab;
};

// Heights the tray takes below the floor: 94 of tray and a 16-pixel gap.
inline constexpr double kTrayHeight = 94;
inline constexpr double kTrayGap = 16;

// The square cell a room of columns x rows is drawn with in a width x height space.
double floorCellSize(double width, double height, int columns, int rows, bool withTray);

// The cell where the footprint's top-left corner lands when the grabbed point is let go at the
// pointer (both in cells); halves round away from zero.
struct DropCell {
  int column = 0;
  int row = 0;
  bool operator==(const DropCell&) const = default;
};
DropCell dropCell(QPointF pointer, QPointF grab);

QPointF footprintMiddle(const TableGeometry& geometry);

// The largest scale factor on any axis of a pan-and-zoom transformation.
double zoomOf(const QMatrix4x4& transform);

// The transformation moved by a drag of `delta` pixels, kept so that the zoomed floor still covers
// its viewport: nothing pans at the whole room's scale, and a zoomed floor stops at its edges.
QMatrix4x4 pannedBy(const QMatrix4x4& transform, QPointF delta, QSizeF viewport);

// A point of the zoomed viewport in the floor box's own cells: pan and zoom undone, then / S.
QPointF pointerCells(const QMatrix4x4& transform, QPointF inViewport, QPointF boxOrigin, double cellSize);

QColor selectionTeal();
QColor overlapRed();
// Teal for the selected table, else red for an overlapping one, else none.
std::optional<QColor> tableRingColour(bool selected, bool overlapping);

// The box a table's label is fitted into, in pixels of the footprint: the top scaled by S and
// inset by 0.1 S (a round top gives the square inscribed in its circle), at least 1 wide.
QRectF tableLabelBox(const TableGeometry& geometry, double cellSize);

// The room-size sliders: 12..100 in steps of 2.
inline constexpr int kRoomSliderMin = 12;
inline constexpr int kRoomSliderMax = 100;
inline constexpr int kRoomSliderSteps = 44;
// The value a moved slider reports: rounded, raised to the minimum; none when it equals current.
std::optional<int> roomSliderReport(double moved, int minimum, int current);

}  // namespace quorvel
