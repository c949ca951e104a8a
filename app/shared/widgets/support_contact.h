#pragma once

#include <QUrl>

#include <functional>

namespace quorvel {

// How staff reach support; shown under gate and error screens.
inline constexpr char kSupportEmail[] = "support@quorvel.app";

// Opens a link; replaceable so tests need no mail program. Platform failures throw
// PlatformChannelException.
using OpenLink = std::function<bool(const QUrl&)>;
OpenLink& supportOpenMail();

QUrl supportMailUrl();
// Opens the mail link; a platform failure is reported ("support email") and nothing is shown.
void openSupportMail();

}  // namespace quorvel
