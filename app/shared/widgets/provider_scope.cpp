/*
 * Ties a container lookup to a window and finds it again from any item shown there. install stores
 * the lookup in a child object, and containerOf goes from item to window to that child.
 */
#include "shared/widgets/provider_scope.h"

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace quorvel::provider_scope {
namespace {

// The lookup lives as a child of its window, so it goes with the window.
class WindowScope : public QObject {
 public:
  WindowScope(QQuickWindow* window, Lookup lookup) : QObject(window), lookup_(std::move(lookup)) {}
  ProviderContainer* container() const { return lookup_ ? lookup_() : nullptr; }

 private:
  Lookup lookup_;
};

WindowScope* scopeOf(const QQuickWindow* window) {
  if (!window) return nullptr;
  for (QObject* child : window->children()) {
    // WindowScope has no Q_OBJECT, so qobject_cast can't recognise it.
    if (auto* scope = dynamic_cast<WindowScope*>(child)) return scope;
  }
  return nullptr;
}

}  // namespace

void install(QQuickWindow& window, Lookup lookup) {
  // The old scope goes first because scopeOf returns the first match, which would otherwise still
  // be the old one.
  delete scopeOf(&window);
  if (lookup) new WindowScope(&window, std::move(lookup));
}

ProviderContainer* containerOf(const QQuickItem* item) {
  const WindowScope* scope = item ? scopeOf(item->window()) : nullptr;
  return scope ? scope->container() : nullptr;
}

}  // namespace quorvel::provider_scope
