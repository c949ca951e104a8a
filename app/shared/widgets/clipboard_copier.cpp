/*
 * Writes text through the container's clipboard provider, then shows a success toast. Without a
 * container or with empty text it does neither, so no toast claims a copy that was not attempted.
 */
#include "shared/widgets/clipboard_copier.h"

#include "core/providers/provider_container.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/clipboard.h"

namespace quorvel {

void copyWithToast(const QQuickItem* context, ProviderContainer* container, const QString& text, const QString& toast) {
  if (!container || text.isEmpty()) return;
  container->read(clipboardProvider)->setText(text);
  showAppSuccess(context, toast);
}

void ClipboardCopier::copyLabelled(const QString& text, const QString& label) {
  copyWithToast(view(), container(), text, label + QStringLiteral(" copied"));
}

}  // namespace quorvel
