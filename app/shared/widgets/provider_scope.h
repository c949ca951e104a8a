#pragma once

#include <functional>

class QQuickItem;
class QQuickWindow;

namespace quorvel {

class ProviderContainer;

// How the kit's QML items find the provider container they read: whoever owns the container
// puts a lookup on the window (the root view: the app wrapper's current container; a test: a
// container of its own). The lookup is asked on every use, so a restarted container is found.
namespace provider_scope {

using Lookup = std::function<ProviderContainer*()>;

// Replaces the window's lookup; an empty lookup removes it.
void install(QQuickWindow& window, Lookup lookup);
// The container for an item shown in a window with a lookup; null otherwise (no window yet, no
// lookup, or the lookup has no container just now).
ProviderContainer* containerOf(const QQuickItem* item);

}  // namespace provider_scope
}  // namespace quorvel
