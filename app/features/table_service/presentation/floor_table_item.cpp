/*
 * Draws a floor-plan table and the grid lines under it as two QML items. Changes to shape, seats,
 * rotation or cell size emit geometryChanged, which refits the implicit size and repaints; colour,
 * selection and overlap emit lookChanged, which only repaints. Sizes, hit tests and painting all
 * go through geometry(), whose null result for unusable inputs leaves a table with no size, no
 * hits and no picture. Layout stays in cells and is multiplied by the cell size only where pixels
 * are needed.
 */
#include "features/table_service/presentation/floor_table_item.h"

#include "features/tables/models/table_geometry.h"
#include "features/tables/models/table_shape.h"
#include "features/table_service/presentation/floor_view_math.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

FloorTableItem::FloorTableItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &FloorTableItem::geometryChanged, this, [this] {
    setImplicitSize(footprintWidth(), footprintHeight());
    // A change can leave the implicit size as it was, so the repaint is asked for explicitly and
    // not left to the resize.
    update();
  });
  connect(this, &FloorTableItem::lookChanged, this, [this] { update(); });
}

const TableGeometry* FloorTableItem::geometry() const {
  // The range checks come before the enum cast and the lookup. C++ % keeps the sign of its left
  // side, so 360 is added back: -90 becomes 270, and 450 becomes 90.
  if (shape_ < 0 || shape_ > 2 || seats_ < 1 || seats_ > 20 || rotation_ % 90 != 0) return nullptr;
  return &TableGeometry::of(TableShape(shape_), seats_, ((rotation_ % 360) + 360) % 360);
}

void FloorTableItem::setShape(int shape) {
  // An equal value emits nothing, here and in the setters below, so a binding that yields the same
  // value again costs no repaint.
  if (shape == shape_) return;
  shape_ = shape;
  Q_EMIT geometryChanged();
}
void FloorTableItem::setSeats(int seats) {
  if (seats == seats_) return;
  seats_ = seats;
  Q_EMIT geometryChanged();
}
void FloorTableItem::setTableRotation(int rotation) {
  if (rotation == rotation_) return;
  rotation_ = rotation;
  Q_EMIT geometryChanged();
}
void FloorTableItem::setCellSize(double size) {
  if (size == cellSize_) return;
  cellSize_ = size;
  Q_EMIT geometryChanged();
}
void FloorTableItem::setStatusColor(const QColor& colour) {
  if (colour == statusColor_) return;
  statusColor_ = colour;
  Q_EMIT lookChanged();
}
void FloorTableItem::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  Q_EMIT lookChanged();
}
void FloorTableItem::setOverlapping(bool overlapping) {
  if (overlapping == overlapping_) return;
  overlapping_ = overlapping;
  Q_EMIT lookChanged();
}

double FloorTableItem::footprintWidth() const {
  const TableGeometry* g = geometry();
  return g ? g->columns() * cellSize_ : 0;
}
double FloorTableItem::footprintHeight() const {
  const TableGeometry* g = geometry();
  return g ? g->rows() * cellSize_ : 0;
}
QRectF FloorTableItem::labelBox() const {
  const TableGeometry* g = geometry();
  return g && cellSize_ > 0 ? tableLabelBox(*g, cellSize_) : QRectF();
}

bool FloorTableItem::contains(const QPointF& point) const {
  const TableGeometry* g = geometry();
  // The cell size check also keeps the division below from dividing by zero.
  if (!g || cellSize_ <= 0) return false;
  // The point comes in item pixels and the geometry works in cells: with 40-pixel cells, (60, 20)
  // is tested as (1.5, 0.5).
  return g->contains(point / cellSize_);
}

namespace {

void addTopPath(QPainterPath& path, const QRectF& rect, bool round, double radius) {
  if (round)
    path.addEllipse(rect);
  else
    path.addRoundedRect(rect, radius, radius);
}

}  // namespace

void FloorTableItem::paint(QPainter* painter) {
  // Counted before the early return, so a call that draws nothing counts too.
  ++paints_;
  const TableGeometry* g = geometry();
  const double s = cellSize_;
  if (!g || s <= 0) return;
  painter->setRenderHint(QPainter::Antialiasing);

  const QColor chairFill(0xF1, 0xF5, 0xF9);
  const QColor chairLine(0xCB, 0xD5, 0xE1);
  for (const ChairSpot& chair : g->chairs()) {
    // Saved and restored per chair; otherwise each chair's shift and turn would add to the next
    // one's and to the top's.
    painter->save();
    painter->translate(chair.at * s);
    // The facing angle is turned from radians into degrees. The extra 90 makes the seat's upper
    // edge point the way the chair faces: a facing of 0 turns that edge to the right.
    painter->rotate(chair.facing * 180 / M_PI + 90);
    painter->setPen(QPen(chairLine, 1));
    painter->setBrush(chairFill);
    // Centred on the origin, which now lies at the chair's spot. A 50-pixel cell gives a seat 20
    // wide and 15 high.
    const QRectF seat(-0.2 * s, -0.15 * s, 0.4 * s, 0.3 * s);
    painter->drawRoundedRect(seat, 0.08 * s, 0.08 * s);
    painter->restore();
  }

  const bool round = g->shape() == TableShape::round;
  const QRectF top(g->top().topLeft() * s, g->top().size() * s);
  QColor fill = statusColor_;
  fill.setAlphaF(0.12);
  QPainterPath topPath;
  addTopPath(topPath, top, round, 0.2 * s);
  // White goes down first because the status tint is only 12% opaque; without it, grid lines and
  // any chair part under the top would show through.
  painter->fillPath(topPath, Qt::white);
  painter->fillPath(topPath, fill);
  painter->setPen(QPen(statusColor_, 2));
  // The fills are already down, so this path and the ring below are stroked only.
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(topPath);

  if (const auto ring = tableRingColour(selected_, overlapping_)) {
    // Three pixels wide, four outside the top: its middle line sits 5.5 pixels out.
    const QRectF around = top.adjusted(-5.5, -5.5, 5.5, 5.5);
    QPainterPath ringPath;
    // The corner radius grows by the same 5.5 pixels as the rectangle, which keeps the ring evenly
    // spaced around the corners: 10 becomes 15.5 at a 50-pixel cell.
    addTopPath(ringPath, around, round, 0.2 * s + 5.5);
    painter->setPen(QPen(*ring, 3));
    painter->drawPath(ringPath);
  }
}

FloorGridItem::FloorGridItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  connect(this, &FloorGridItem::changed, this, [this] { update(); });
  // The grid is hidden outside Edit Layout, and a repaint asked for while hidden is dropped:
  // paint again when it shows or its size changes.
  connect(this, &QQuickItem::visibleChanged, this, [this] { update(); });
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void FloorGridItem::setCellSize(double size) {
  if (size == cellSize_) return;
  cellSize_ = size;
  Q_EMIT changed();
}
void FloorGridItem::setColumns(int columns) {
  if (columns == columns_) return;
  columns_ = columns;
  Q_EMIT changed();
}
void FloorGridItem::setRows(int rows) {
  if (rows == rows_) return;
  rows_ = rows;
  Q_EMIT changed();
}

void FloorGridItem::paint(QPainter* painter) {
  if (cellSize_ <= 0) return;
  painter->setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
  const double w = columns_ * cellSize_;
  const double h = rows_ * cellSize_;
  // Only inner lines are drawn: 4 columns give lines at 1, 2 and 3 cells, and neither outer edge.
  // A count of one or less gives none.
  for (int i = 1; i < columns_; ++i) painter->drawLine(QPointF(i * cellSize_, 0), QPointF(i * cellSize_, h));
  for (int i = 1; i < rows_; ++i) painter->drawLine(QPointF(0, i * cellSize_), QPointF(w, i * cellSize_));
}

}  // namespace quorvel
