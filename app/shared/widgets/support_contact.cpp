/*
 * Opens a mail draft to the support address through a replaceable link opener. The overload taking
 * an item picks the opener from its window's container and passes it to the other, which does the
 * opening and reports platform failures.
 */
#include "shared/widgets/support_contact.h"

#include "core/errors/error_types.h"
#include "core/errors/error_messages.h"
#include "core/providers/provider_container.h"
#include "core/reporting/error_reporter.h"
#include "shared/widgets/provider_scope.h"

#include <QDesktopServices>

namespace quorvel {

bool openLinkOnDevice(const QUrl& url) { return QDesktopServices::openUrl(url); }

const Provider<OpenLink> mailOpenerProvider{"mailOpenerProvider", [](Ref&) { return OpenLink(&openLinkOnDevice); }};

QUrl supportMailUrl() {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(QString::fromLatin1(kSupportEmail));
  return url;
}

void openSupportMail(const OpenLink& open) {
  // Only PlatformChannelException is caught; anything else the opener throws reaches the caller.
  try {
    (void)open(supportMailUrl());  // whether a mail program took it does not matter
  } catch (const PlatformChannelException&) {
    ErrorReporter::reportUnexpected(std::current_exception(), QString(), QStringLiteral("support email"));
  }
}

void openSupportMail(const QQuickItem* context) {
  ProviderContainer* container = provider_scope::containerOf(context);
  // A disposed container counts as none, so the link then opens on the device.
  openSupportMail(container && !container->isDisposed() ? container->read(mailOpenerProvider)
                                                        : OpenLink(&openLinkOnDevice));
}

}  // namespace quorvel
