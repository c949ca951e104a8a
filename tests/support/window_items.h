#pragma once

// Items of a window found by walking its visual tree: items made by views, repeaters and loaders
// are not always QObject children of what holds them, so findChildren can miss them.

#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariant>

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

inline void collectTexts(QQuickItem* item, QStringList& out) {
  if (!item->isVisible()) return;
  const QVariant text = item->property("text");
  if (text.typeId() == QMetaType::QString && !text.toString().isEmpty()) out << text.toString();
  for (QQuickItem* child : item->childItems()) collectTexts(child, out);
}

// The texts a person can read in the window now: every shown item's `text`, popups included.
inline QStringList shownTexts(QQuickWindow* window) {
  QStringList out;
  QQuickItem* top = window->contentItem();
  while (top->parentItem()) top = top->parentItem();
  collectTexts(top, out);
  return out;
}

template <class T>
void collectHeld(QQuickItem* item, QList<T*>& out) {
  if (auto* self = qobject_cast<T*>(item)) out << self;
  for (T* held : item->findChildren<T*>(Qt::FindDirectChildrenOnly))
    if (!qobject_cast<QQuickItem*>(held)) out << held;
  for (QQuickItem* child : item->childItems()) collectHeld(child, out);
}

// Every object of type T the window's items hold: the items themselves and what is declared or
// made inside them (a view model, a dialog), popups included, in tree order.
template <class T>
QList<T*> heldObjects(QQuickWindow* window) {
  QList<T*> out;
  QQuickItem* top = window->contentItem();
  while (top->parentItem()) top = top->parentItem();
  collectHeld(top, out);
  return out;
}

}  // namespace quorvel::testing
