/*
 * Makes a toast function that finds the overlay per message and stays silent without a view.
 */
#include "features/auth/presentation/screen_toasts.h"

namespace quorvel {

ScreenToasts windowToasts(QPointer<QQuickItem> view) {
  return [view](NotifyKind::Value kind, const QString& text) {
    if (!view) return;
    ToastOverlay::showOn(ToastOverlay::of(view), text, kind);
  };
}

}  // namespace quorvel
