/*
 * Works out where a window goes: the caller picks the screen nearest a logical point, scales
 * origin and size by that monitor's DPI into device pixels, then divides by Qt's own ratio to get
 * the geometry to set. The functions share no state, and each step takes the previous one's
 * result.
 */
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <limits>

namespace quorvel::host {
namespace {

int scaled(int logical, double scale) { return static_cast<int>(std::trunc(logical * scale)); }

// Zero inside the area. QRect's right() is left plus width minus one, so for a 1920 by 1080 area
// at the origin the point (2000, 500) gives dx 81, dy 0 and 6561.
qint64 distanceSquared(const QRect& area, QPoint point) {
  const qint64 dx = point.x() < area.left() ? area.left() - point.x() : point.x() > area.right() ? point.x() - area.right() : 0;
  const qint64 dy = point.y() < area.top() ? area.top() - point.y() : point.y() > area.bottom() ? point.y() - area.bottom() : 0;
  return dx * dx + dy * dy;
}

}  // namespace

QRect scaledWindowRect(QPoint logicalOrigin, QSize logicalSize, double monitorDpi) {
  const double scale = monitorDpi / 96.0;
  return QRect(scaled(logicalOrigin.x(), scale), scaled(logicalOrigin.y(), scale),
               scaled(logicalSize.width(), scale), scaled(logicalSize.height(), scale));
}

QRect qtGeometryFor(const QRect& deviceRect, double devicePixelRatio) {
  if (devicePixelRatio <= 0) devicePixelRatio = 1.0;
  // Rounded, not truncated: Qt scales these back up, and rounding lands on the same device pixel.
  auto toQt = [devicePixelRatio](int device) { return static_cast<int>(std::lround(device / devicePixelRatio)); };
  return QRect(toQt(deviceRect.x()), toQt(deviceRect.y()), toQt(deviceRect.width()), toQt(deviceRect.height()));
}

QScreen* screenNearest(QPoint logicalPoint) {
  QScreen* nearest = QGuiApplication::primaryScreen();
  qint64 best = std::numeric_limits<qint64>::max();
  for (QScreen* screen : QGuiApplication::screens()) {
    const qint64 distance = distanceSquared(screen->geometry(), logicalPoint);
    // Strictly less, so of two equally near screens the earlier in Qt's list wins; the primary
    // screen is returned only when that list is empty, and may then be null.
    if (distance < best) {
      best = distance;
      nearest = screen;
    }
  }
  return nearest;
}

double monitorDpi(const QScreen& screen) { return screen.logicalDotsPerInch() * screen.devicePixelRatio(); }

}  // namespace quorvel::host
