#pragma once

// Items of a window found by walking its visual tree: items made by views, repeaters and loaders
// are not always QObject children of what holds them, so findChildren can miss them.

#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace quorvel::testing {

inline void collectNamed(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
  if (item->objectName() == name) out << item;
  for (QQuickItem* child : item->childItems()) collectNamed(child, name, out);
}

// Every item named `name` in the window, popups included, in tree order.
inline QList<QQuickItem*> itemsNamed(QQuickWindow* window, const QString& name) {
  QList<QQuickItem*> out;
  QQuickItem* top = window->contentItem();
  while (top->parentItem()) top = top->parentItem();
  collectNamed(top, name, out);
  return out;
}

}  // namespace quorvel::testing
