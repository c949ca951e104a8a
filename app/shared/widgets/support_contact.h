#pragma once

#include "core/errors/support_email.h"
#include "core/providers/provider.h"

#include <QUrl>

#include <functional>

class QQuickItem;

namespace quorvel {

// Opens a link; platform failures throw PlatformChannelException.
using OpenLink = std::function<bool(const QUrl&)>;

// The system's handler for the link.
bool openLinkOnDevice(const QUrl& url);
// How a container opens the support mail link: on the device; tests give their own.
extern const Provider<OpenLink> mailOpenerProvider;

QUrl supportMailUrl();
// Opens the mail link through `open`; a platform failure is reported ("support email") and
// nothing is shown.
void openSupportMail(const OpenLink& open);
// The same through the mail opener of the container of `context`'s window, or on the device when
// it has none (a screen shown before the app's container is made).
void openSupportMail(const QQuickItem* context);

}  // namespace quorvel
