#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

namespace quorvel::host {

// The window's rectangle in device pixels: origin and size in logical pixels (96 DPI) scaled by
// the monitor's DPI, each product truncated toward zero; the origin is scaled too.
QRect scaledWindowRect(QPoint logicalOrigin, QSize logicalSize, double monitorDpi);

// A device-pixel rectangle in the coordinates Qt places windows in on a screen whose
// device-pixel ratio is `devicePixelRatio` (Qt multiplies them back when it creates the window).
QRect qtGeometryFor(const QRect& deviceRect, double devicePixelRatio);

// The screen whose area lies nearest the point (the one holding it, when one does).
QScreen* screenNearest(QPoint logicalPoint);

// The monitor's DPI as the operating system reports it: Qt's logical DPI times its scale.
double monitorDpi(const QScreen& screen);

}  // namespace quorvel::host
