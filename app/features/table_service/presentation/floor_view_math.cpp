/*
 * Converts between pixels and cells for the floor view, and picks the ring colours and slider
 * values. The functions keep no state, so each result depends on its arguments alone.
 * pointerCells() yields cells, the unit in which dropCell() takes its pointer.
 */
#include "features/table_service/presentation/floor_view_math.h"

#include "features/tables/models/table_geometry.h"
#include "features/tables/models/table_shape.h"

#include <QMatrix4x4>

#include <algorithm>
#include <cmath>

namespace quorvel {

double floorCellSize(double width, double height, int columns, int rows, bool withTray) {
  if (columns <= 0 || rows <= 0) return 0;
  const double available = withTray ? height - kTrayHeight - kTrayGap : height;
  // The smaller quotient lets the whole room fit: 800 x 600 with the tray leaves 490 of height, so
  // 20 x 10 cells give min(40, 49) = 40.
  return std::min(width / columns, available / rows);
}

DropCell dropCell(QPointF pointer, QPointF grab) {
  // std::lround rounds halves away from zero.
  return DropCell{int(std::lround(pointer.x() - grab.x())), int(std::lround(pointer.y() - grab.y()))};
}

QPointF footprintMiddle(const TableGeometry& geometry) {
  return QPointF(geometry.columns() / 2.0, geometry.rows() / 2.0);
}

double zoomOf(const QMatrix4x4& transform) {
  double largest = 0;
  for (int axis = 0; axis < 3; ++axis) {
    // The length of a column is the scale on that axis even when the matrix also rotates.
    const QVector3D column = transform.column(axis).toVector3D();
    largest = std::max(largest, double(column.length()));
  }
  return largest;
}

QMatrix4x4 pannedBy(const QMatrix4x4& transform, QPointF delta, QSizeF viewport) {
  // The viewport's own rectangle, scaled by s and moved by t, must cover [0, size]: t between
  // size - s * size and 0 on each axis.
  const auto keep = [](double moved, double scale, double size) {
    // At scale 2 an 800-pixel viewport allows -800 to 0; at scale 1 only 0. Below 1 the reach
    // turns positive, and min and max keep the bounds in the order std::clamp requires.
    const double reach = size - scale * size;
    return std::clamp(moved, std::min(reach, 0.0), std::max(reach, 0.0));
  };
  QMatrix4x4 out = transform;
  // Column 3 holds the shift. The diagonal entry is the scale only while the transformation has no
  // rotation.
  out(0, 3) = float(keep(transform(0, 3) + delta.x(), transform(0, 0), viewport.width()));
  out(1, 3) = float(keep(transform(1, 3) + delta.y(), transform(1, 1), viewport.height()));
  return out;
}

QPointF pointerCells(const QMatrix4x4& transform, QPointF inViewport, QPointF boxOrigin, double cellSize) {
  bool invertible = false;
  const QMatrix4x4 undo = transform.inverted(&invertible);
  // The zoom is undone before the box origin is taken off, as that origin is in unzoomed pixels. A
  // matrix without an inverse leaves the point as it is.
  const QPointF unzoomed = invertible ? undo.map(inViewport) : inViewport;
  return (unzoomed - boxOrigin) / cellSize;
}

QColor selectionTeal() { return QColor::fromRgba(0xFF11817B); }
QColor overlapRed() { return QColor::fromRgba(0xFF8E3434); }

std::optional<QColor> tableRingColour(bool selected, bool overlapping) {
  if (selected) return selectionTeal();
  if (overlapping) return overlapRed();
  return std::nullopt;
}

QRectF tableLabelBox(const TableGeometry& geometry, double cellSize) {
  QRectF top(geometry.top().topLeft() * cellSize, geometry.top().size() * cellSize);
  if (geometry.shape() == TableShape::round) {
    const QPointF middle = top.center();
    // A square inscribed in a circle has the diameter over the root of two as its side: 100 pixels
    // give about 70.7.
    const QSizeF side = top.size() / std::sqrt(2.0);
    top = QRectF(middle - QPointF(side.width() / 2, side.height() / 2), side);
  }
  const double inset = 0.1 * cellSize;
  QRectF box = top.adjusted(inset, inset, -inset, -inset);
  // On a small top the inset can leave a negative width; the centre still holds, so a box one
  // pixel wide is put around it.
  if (box.width() < 1) box = QRectF(box.center().x() - 0.5, box.top(), 1, std::max(box.height(), 1.0));
  if (box.height() < 1) box.setHeight(1);
  return box;
}

std::optional<int> roomSliderReport(double moved, int minimum, int current) {
  // Raised before the comparison, so moving to 11.6 with both minimum and current at 14 reports
  // nothing.
  const int value = std::max(int(std::lround(moved)), minimum);
  if (value == current) return std::nullopt;
  return value;
}

}  // namespace quorvel
