/*
 * Keeps a stack of shown dialogs for each window and tells each layer whether a newer one lies
 * above it. A layer joins once it is both shown and has an item in a window, whichever comes last,
 * and leaves when hidden, given another item or destroyed. Both moves end in restack(), which
 * updates the remaining layers.
 */
#include "shared/widgets/dialog_layer.h"

#include "shared/widgets/window_screens.h"

#include <QQuickWindow>

namespace quorvel {

DialogLayer::~DialogLayer() { leave(true); }

void DialogLayer::restack(QQuickWindow* window) {
  if (!window) return;
  WindowScreens& screens = WindowScreens::of(*window);
  screens.dialogLayers.removeAll(nullptr);
  // Copied: a layer told it is covered or uncovered may close its dialog at once.
  const QList<QPointer<QObject>> layers = screens.dialogLayers;
  // With layers A and B, A is covered and B is not; once B leaves, A is last and uncovered. A
  // layer destroyed during the loop reads as null and is skipped.
  for (qsizetype i = 0; i < layers.size(); ++i)
    if (auto* layer = qobject_cast<DialogLayer*>(layers[i].data())) layer->setCovered(i + 1 < layers.size());
}

void DialogLayer::setItem(QQuickItem* item) {
  if (item_ == item) return;
  leave();
  if (item_) disconnect(item_, nullptr, this, nullptr);
  item_ = item;
  // A dialog may be shown before its content reaches the window.
  if (item_) connect(item_, &QQuickItem::windowChanged, this, [this] { if (shown_) join(); });
  Q_EMIT itemChanged();
  if (shown_) join();
}

void DialogLayer::setShown(bool shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  Q_EMIT shownChanged();
  if (shown)
    join();
  else
    leave();
}

void DialogLayer::join() {
  // A layer that already holds a window is in its stack, so a repeated call adds no second entry.
  if (window_ || !item_ || !item_->window()) return;
  window_ = item_->window();
  WindowScreens::of(*window_).dialogLayers.append(this);
  restack(window_);
}

void DialogLayer::leave(bool quietly) {
  if (!window_) return;
  QPointer<QQuickWindow> window = window_;
  // Cleared before the signals below, so a handler that leads back into leave() finds nothing left
  // to do.
  window_ = nullptr;
  if (WindowScreens* screens = WindowScreens::find(window)) screens->dialogLayers.removeAll(this);
  if (!quietly) setCovered(false);
  restack(window);
}

void DialogLayer::setCovered(bool covered) {
  if (covered_ == covered) return;
  covered_ = covered;
  Q_EMIT coveredChanged();
}

}  // namespace quorvel
