#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QPointerEvent;

namespace quorvel {

// A pull-down gesture over everything inside it, by touch or by a mouse drag. A press starts
// watching; the pull takes the pointer over from the item under it only once it moves down
// farther than the drag distance (and more down than sideways), only when no list under the
// press is scrolled away from its top and nothing under it drags by itself (a table on the floor
// plan, a dish being reordered), so taps, scrolling and other drags keep working.
// Released past `triggerDistance` it asks for a refresh.
class PullToRefreshArea : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // How far the indicator has come down (0 at rest), already damped.
  Q_PROPERTY(double pullDistance READ pullDistance NOTIFY pullChanged)
  // Let go now and a refresh starts.
  Q_PROPERTY(bool armed READ armed NOTIFY pullChanged)
  Q_PROPERTY(double triggerDistance READ triggerDistance WRITE setTriggerDistance NOTIFY triggerDistanceChanged)
 public:
  explicit PullToRefreshArea(QQuickItem* parent = nullptr);

  double pullDistance() const { return pull_; }
  bool armed() const { return pull_ >= trigger_; }
  double triggerDistance() const { return trigger_; }
  void setTriggerDistance(double distance);

 Q_SIGNALS:
  void pullChanged();
  void triggerDistanceChanged();
  void refreshRequested();

 protected:
  bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void touchEvent(QTouchEvent* event) override;
  void touchUngrabEvent() override;

 private:
  // Each gives true when the pull owns the event.
  bool pressed(QQuickItem* under, QPointF scenePos);
  bool moved(QPointerEvent* event, QPointF scenePos);
  bool released();
  void setPull(double pull);

  QPointF start_;
  bool watching_ = false;
  bool pulling_ = false;
  double pull_ = 0;
  double trigger_ = 64;
};

}  // namespace quorvel
