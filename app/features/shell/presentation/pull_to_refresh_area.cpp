/*
 * Turns a downward drag into a refresh request. Events reach it two ways: through
 * childMouseEventFilter when an item inside is the receiver, and through its own mouse and touch
 * handlers when the area itself is. Both lead to pressed, moved and released, which share start_,
 * watching_ and pulling_. A press has to come first, since moved ignores everything until
 * watching_ is set, and a move may then drop the gesture or turn it into a pull.
 */
#include "features/shell/presentation/pull_to_refresh_area.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// The pull follows the finger at half its travel and stops a little past the trigger.
constexpr double kDamping = 0.5;
// With a trigger of 64 the pull stops at 102.4, which the finger reaches after about 205 of
// travel; the trigger itself is reached at 128.
constexpr double kMaxPullOverTrigger = 1.6;

// A list between the pressed item and the area that is scrolled down: the drag is its own.
bool scrolledListBetween(QQuickItem* item, const QQuickItem* area) {
  // Walks up from the pressed item and stops before the area itself, so a press directly on the
  // area finds no list. Needing both properties picks out flickable items by what they offer,
  // whatever their type.
  for (QQuickItem* at = item; at && at != area; at = at->parentItem()) {
    const QVariant atStart = at->property("atYBeginning");
    if (atStart.isValid() && at->property("contentY").isValid() && !atStart.toBool()) return true;
  }
  return false;
}

// Something under the pointer drags by itself (a DragHandler, a MouseArea with a drag target,
// an item that keeps its grab): the drag is its own, never a pull.
bool draggedByOthers(const QPointerEvent* event) {
  if (event->points().isEmpty()) return false;
  const QEventPoint& point = event->points().first();
  for (const QPointer<QObject>& grabber : event->passiveGrabbers(point)) {
    // The check goes by class name, so the handler's C++ type needn't be known here.
    if (grabber && grabber->inherits("QQuickDragHandler")) return true;
  }
  QObject* exclusive = event->exclusiveGrabber(point);
  if (exclusive && exclusive->inherits("QQuickDragHandler")) return true;
  if (auto* item = qobject_cast<QQuickItem*>(exclusive)) {
    if (item->keepMouseGrab() || item->keepTouchGrab()) return true;
    const auto* drag = item->property("drag").value<QObject*>();
    // A MouseArea has a drag group even when it drags nothing; only a set target makes the drag
    // its own.
    if (drag && drag->property("target").value<QObject*>()) return true;
  }
  return false;
}

}  // namespace

PullToRefreshArea::PullToRefreshArea(QQuickItem* parent) : QQuickItem(parent) {
  setFiltersChildMouseEvents(true);
  setAcceptedMouseButtons(Qt::LeftButton);
  setAcceptTouchEvents(true);
}

void PullToRefreshArea::setTriggerDistance(double distance) {
  if (qFuzzyCompare(trigger_, distance)) return;
  trigger_ = distance;
  Q_EMIT triggerDistanceChanged();
  // armed depends on the trigger as well as on the pull, and it notifies through pullChanged.
  Q_EMIT pullChanged();
}

void PullToRefreshArea::setPull(double pull) {
  // qFuzzyCompare is of no use when one side is 0, the resting value, so both sides are shifted by
  // 1.
  if (qFuzzyCompare(pull_ + 1, pull + 1)) return;
  pull_ = pull;
  Q_EMIT pullChanged();
}

bool PullToRefreshArea::pressed(QQuickItem* under, QPointF scenePos) {
  // Scene coordinates keep the travel comparable whichever item delivers the event.
  start_ = scenePos;
  pulling_ = false;
  watching_ = !scrolledListBetween(under, this);
  // The press is never claimed, so the item under it still gets it and a tap works as usual.
  return false;
}

bool PullToRefreshArea::moved(QPointerEvent* event, QPointF scenePos) {
  if (!watching_) return false;
  const QPointF travel = scenePos - start_;
  if (!pulling_) {
    const int threshold = QGuiApplication::styleHints()->startDragDistance();
    // With a drag distance of 10, a travel of 12 sideways and 8 down ends the watch until the next
    // press, while 4 sideways and 8 down keeps waiting.
    if (travel.y() < -threshold || std::abs(travel.x()) > threshold) {
      watching_ = false;  // up or sideways: not a pull
      return false;
    }
    if (travel.y() <= threshold || std::abs(travel.x()) >= travel.y()) return false;
    // Asked only when the pull is about to start, because a handler or item under the pointer may
    // take its grab after the press.
    if (draggedByOthers(event)) {
      watching_ = false;
      return false;
    }
    pulling_ = true;
    // Keeping the grabs stops an enclosing or inner flickable from taking the drag over midway;
    // released gives them up again.
    setKeepMouseGrab(true);
    setKeepTouchGrab(true);
    if (!event->points().isEmpty()) event->setExclusiveGrabber(event->points().first(), this);
  }
  // Measured from the press and not from where the threshold was passed, so the first pull is
  // already a little over half the drag distance. Moving back up above the start holds it at 0.
  setPull(std::clamp(travel.y() * kDamping, 0.0, trigger_ * kMaxPullOverTrigger));
  return true;
}

bool PullToRefreshArea::released() {
  const bool wasPulling = pulling_;
  // Must be read before setPull(0), since armed() looks at the current pull.
  const bool fire = pulling_ && armed();
  watching_ = false;
  pulling_ = false;
  setKeepMouseGrab(false);
  setKeepTouchGrab(false);
  setPull(0);
  if (fire) Q_EMIT refreshRequested();
  // True makes the filter keep the release from the item under the pointer, so a finished pull
  // doesn't also count as a click there.
  return wasPulling;
}

bool PullToRefreshArea::childMouseEventFilter(QQuickItem* item, QEvent* event) {
  if (!isVisible() || !isEnabled()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) return pressed(item, mouse->scenePosition());
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      return moved(mouse, mouse->scenePosition());
    }
    case QEvent::MouseButtonRelease:
      return released();
    case QEvent::TouchBegin: {
      auto* touch = static_cast<QTouchEvent*>(event);
      if (touch->points().size() == 1) return pressed(item, touch->points().first().scenePosition());
      // A gesture that begins with several fingers is not watched.
      watching_ = false;
      return false;
    }
    case QEvent::TouchUpdate: {
      auto* touch = static_cast<QTouchEvent*>(event);
      if (touch->points().size() != 1) return false;
      return moved(touch, touch->points().first().scenePosition());
    }
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return released();
    default:
      return false;
  }
}

void PullToRefreshArea::mousePressEvent(QMouseEvent* event) {
  // With the area as the pressed item there is no list to look for, so the watch always starts.
  // Accepting the press is what brings the following moves and the release here.
  pressed(this, event->scenePosition());
  event->accept();
}

void PullToRefreshArea::mouseMoveEvent(QMouseEvent* event) { moved(event, event->scenePosition()); }

void PullToRefreshArea::mouseReleaseEvent(QMouseEvent*) { released(); }

void PullToRefreshArea::mouseUngrabEvent() {
  // Cleared first so that released only resets: a pull whose grab was lost asks for no refresh,
  // however far it had come.
  pulling_ = false;
  released();
}

void PullToRefreshArea::touchEvent(QTouchEvent* event) {
  if (event->points().size() != 1) {
    released();
    return;
  }
  const QPointF at = event->points().first().scenePosition();
  switch (event->type()) {
    case QEvent::TouchBegin:
      pressed(this, at);
      event->accept();
      return;
    case QEvent::TouchUpdate:
      moved(event, at);
      return;
    default:
      released();
      return;
  }
}

void PullToRefreshArea::touchUngrabEvent() {
  // As with the mouse, a lost touch grab cancels the pull without firing.
  pulling_ = false;
  released();
}

}  // namespace quorvel
