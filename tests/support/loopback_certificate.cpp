/*
 * Runs the openssl command line to write a self-signed certificate and its unencrypted key into
 * the folder, turning failures into a message for the caller.
 */
#include "support/loopback_certificate.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace quorvel::testing {

QString makeLoopbackCertificate(const QString& folder) {
  if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) return QStringLiteral("openssl is missing");
  const QDir dir(folder);
  QProcess openssl;
  // The address is also given as a subjectAltName because TLS clients commonly match an IP there,
  // not in the CN.
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")),
                 QStringLiteral("-out"), dir.filePath(QStringLiteral("cert.pem")), QStringLiteral("-days"),
                 QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
  // Waits up to 30 seconds; a process that failed to start also ends up here.
  if (!openssl.waitForFinished(30'000)) return QStringLiteral("openssl did not finish");
  if (openssl.exitCode() != 0) return QString::fromUtf8(openssl.readAllStandardError());
  return {};
}

}  // namespace quorvel::testing
