#pragma once

// One table painted at the current cell size: chairs, top and the selection or overlap ring. It
// takes taps only where the table itself is, never in the empty corners of its footprint, and
// repaints only when one of its inputs changes.

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class TableGeometry;

class FloorTableItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // 0 round, 1 square, 2 long; -1 none (nothing is drawn).
  Q_PROPERTY(int shape READ shape WRITE setShape NOTIFY geometryChanged)
  Q_PROPERTY(int seats READ seats WRITE setSeats NOTIFY geometryChanged)
  Q_PROPERTY(int tableRotation READ tableRotation WRITE setTableRotation NOTIFY geometryChanged)
  Q_PROPERTY(double cellSize READ cellSize WRITE setCellSize NOTIFY geometryChanged)
  Q_PROPERTY(QColor statusColor READ statusColor WRITE setStatusColor NOTIFY lookChanged)
  Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY lookChanged)
  Q_PROPERTY(bool overlapping READ overlapping WRITE setOverlapping NOTIFY lookChanged)
  // The footprint's size in pixels and the box the label is fitted into.
  Q_PROPERTY(double footprintWidth READ footprintWidth NOTIFY geometryChanged)
  Q_PROPERTY(double footprintHeight READ footprintHeight NOTIFY geometryChanged)
  Q_PROPERTY(QRectF labelBox READ labelBox NOTIFY geometryChanged)

 public:
  explicit FloorTableItem(QQuickItem* parent = nullptr);

  int shape() const { return shape_; }
  void setShape(int shape);
  int seats() const { return seats_; }
  void setSeats(int seats);
  int tableRotation() const { return rotation_; }
  void setTableRotation(int rotation);
  double cellSize() const { return cellSize_; }
  void setCellSize(double size);
  QColor statusColor() const { return statusColor_; }
  void setStatusColor(const QColor& colour);
  bool selected() const { return selected_; }
  void setSelected(bool selected);
  bool overlapping() const { return overlapping_; }
  void setOverlapping(bool overlapping);

  double footprintWidth() const;
  double footprintHeight() const;
  QRectF labelBox() const;
  // Times paint() ran: one table's change repaints that table only.
  int paintCount() const { return paints_; }

  bool contains(const QPointF& point) const override;
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void geometryChanged();
  void lookChanged();

 private:
  const TableGeometry* geometry() const;

  int shape_ = -1;
  int seats_ = 4;
  int rotation_ = 0;
  double cellSize_ = 0;
  QColor statusColor_ = QColor::fromRgba(0xFF15803D);
  bool selected_ = false;
  bool overlapping_ = false;
  int paints_ = 0;
};

// The thin grid lines of Edit Layout, under the tables and never taking the pointer.
class FloorGridItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double cellSize READ cellSize WRITE setCellSize NOTIFY changed)
  Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY changed)
  Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY changed)

 public:
  explicit FloorGridItem(QQuickItem* parent = nullptr);
  double cellSize() const { return cellSize_; }
  void setCellSize(double size);
  int columns() const { return columns_; }
  void setColumns(int columns);
  int rows() const { return rows_; }
  void setRows(int rows);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  double cellSize_ = 0;
  int columns_ = 0;
  int rows_ = 0;
};

}  // namespace quorvel
