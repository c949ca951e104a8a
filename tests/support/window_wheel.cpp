#include "support/window_wheel.h"

#include <QTest>
#include <cstdlib>
#include <QWindow>

// The window system's entry for wheel events. Qt installs no header for it here, so the one
// function is declared as Qt's GUI library exports it.
class QWindowSystemInterface {
 public:
  static bool handleWheelEvent(QWindow* window, const QPointF& local, const QPointF& global, QPoint pixelDelta,
                               QPoint angleDelta, Qt::KeyboardModifiers modifiers, Qt::ScrollPhase phase,
                               Qt::MouseEventSource source);
};

namespace quorvel::testing {

void turnWheelThroughWindow(QWindow* window, QPointF at, int notches) {
  const int step = notches < 0 ? -120 : 120;
  for (int i = 0; i < std::abs(notches); ++i) {
    QWindowSystemInterface::handleWheelEvent(window, at, window->mapToGlobal(at), QPoint(), QPoint(0, step),
                                             Qt::NoModifier, Qt::NoScrollPhase, Qt::MouseEventNotSynthesized);
    // A real wheel's notches come apart in time; the flick measures its speed between them.
    QTest::qWait(40);
  }
}

}  // namespace quorvel::testing
