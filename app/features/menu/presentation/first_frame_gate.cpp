#include "features/menu/presentation/first_frame_gate.h"

namespace quorvel {

FirstFrameGate::FirstFrameGate(QQuickItem* parent) : QQuickItem(parent) {}

void FirstFrameGate::componentComplete() {
  QQuickItem::componentComplete();
  // Queued with the window's other polishes (or once the item joins a window): the window runs
  // them before each frame, and what opening makes is polished in the same pass.
  polish();
}

void FirstFrameGate::updatePolish() {
  if (open_) return;
  open_ = true;
  Q_EMIT openChanged();
}

}  // namespace quorvel
