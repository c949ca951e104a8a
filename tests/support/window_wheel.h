#pragma once

#include <QPointF>

class QWindow;

namespace quorvel::testing {

// Turns the mouse wheel by `notches` over `at` (in the window's coordinates; negative notches
// scroll the content up, as turning a wheel towards oneself does) the way the window system does:
// each notch enters through the application's queue of window events and reaches the window as a
// spontaneous event, as under a real display, not sent to the window or an item by hand.
void turnWheelThroughWindow(QWindow* window, QPointF at, int notches);

}  // namespace quorvel::testing
