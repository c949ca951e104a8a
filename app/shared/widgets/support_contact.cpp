#include "shared/widgets/support_contact.h"

#include "core/errors/error_types.h"
#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"

#include <QDesktopServices>

namespace quorvel {

OpenLink& supportOpenMail() {
  static OpenLink open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return open;
}

QUrl supportMailUrl() {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(QString::fromLatin1(kSupportEmail));
  return url;
}

void openSupportMail() {
  try {
    (void)supportOpenMail()(supportMailUrl());  // whether a mail program took it does not matter
  } catch (const PlatformChannelException&) {
    ErrorReporter::reportUnexpected(std::current_exception(), QString(), QStringLiteral("support email"));
  }
}

}  // namespace quorvel
