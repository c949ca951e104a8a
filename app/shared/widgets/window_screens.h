#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>

class QQuickWindow;

namespace quorvel {

class ToastOverlay;

// What one window shows over its screens: its toast overlays, the slot that keeps its toasts one
// at a time, and its open dialogs. A child of the window, so it goes with the window and two
// windows (or two apps in one test program) never share it.
class WindowScreens : public QObject {
 public:
  // The window's own, made on first use.
  static WindowScreens& of(QQuickWindow& window);
  // The window's own when it has one; null otherwise.
  static WindowScreens* find(const QQuickWindow* window);

  // The toast shown now: its overlay and its id there.
  struct ToastSlot {
    QPointer<ToastOverlay> overlay;
    std::uint64_t id = 0;
  };
  ToastSlot toast;
  // The overlays in the order they joined; the first is the window's root. A view replaced by
  // another (signing in rebuilds the app's view) may leave after its successor joined.
  QList<ToastOverlay*> overlays;
  // Open dialogs, the newest last.
  QList<QPointer<QObject>> dialogs;
  // The shown kit dialogs' layers (DialogLayer), the newest last.
  QList<QPointer<QObject>> dialogLayers;

 private:
  explicit WindowScreens(QQuickWindow* window);
};

}  // namespace quorvel
