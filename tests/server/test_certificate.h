#pragma once

// A throw-away certificate and key for 127.0.0.1 in a test's folder ("cert.pem", "key.pem"):
// the one authority the test's devices trust.

#include <QDir>
#include <QProcess>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QString>

#include <optional>

namespace quorvel::cloudserver {

// None when openssl is missing or fails.
inline std::optional<QSslCertificate> makeTestCertificate(const QString& folder) {
  if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) return std::nullopt;
  const QDir dir(folder);
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")),
                 QStringLiteral("-out"), dir.filePath(QStringLiteral("cert.pem")), QStringLiteral("-days"),
                 QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
  if (!openssl.waitForFinished(20'000) || openssl.exitCode() != 0) return std::nullopt;
  const auto chain = QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem")));
  if (chain.isEmpty()) return std::nullopt;
  return chain.front();
}

}  // namespace quorvel::cloudserver
