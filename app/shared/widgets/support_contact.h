#pragma once

#include "core/errors/support_email.h"

#include <QUrl>

#include <functional>

namespace quorvel {

// Opens a link; replaceable so tests need no mail program. Platform failures throw
// PlatformChannelException.
using OpenLink = std::function<bool(const QUrl&)>;
OpenLink& supportOpenMail();

QUrl supportMailUrl();
// Opens the mail link; a platform failure is reported ("support email") and nothing is shown.
void openSupportMail();

}  // namespace quorvel
