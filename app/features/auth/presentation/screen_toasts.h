#pragma once

// Where the account screens' toasts go: the window's toast layer, or a test's recorder.

#include "shared/widgets/app_notify.h"

#include <QString>

#include <functional>

namespace quorvel {

using ScreenToasts = std::function<void(NotifyKind::Value kind, const QString& text)>;

// Shows on the root overlay of `view`'s window, as it is when the toast is shown.
ScreenToasts windowToasts(QPointer<QQuickItem> view);

}  // namespace quorvel
