/*
 * Keeps each window's state findable by parenting it to the window and searching the window's
 * direct children for it.
 */
#include "shared/widgets/window_screens.h"

#include <QQuickWindow>

namespace quorvel {

WindowScreens::WindowScreens(QQuickWindow* window) : QObject(window) {}

WindowScreens* WindowScreens::find(const QQuickWindow* window) {
  if (!window) return nullptr;
  for (QObject* child : window->children()) {
    // The class declares no Q_OBJECT, so qobject_cast would not work here.
    if (auto* screens = dynamic_cast<WindowScreens*>(child)) return screens;
  }
  return nullptr;
}

WindowScreens& WindowScreens::of(QQuickWindow& window) {
  if (WindowScreens* found = find(&window)) return *found;
  return *new WindowScreens(&window);
}

}  // namespace quorvel
