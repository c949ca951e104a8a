#pragma once

// quorvel-cloud's one configuration file, JSON:
//   {
//     "database": "host=/run/postgresql dbname=quorvel",   // a libpq connection string
//     "listen": {"address": "0.0.0.0", "port": 8443},
//     "tls": {"certificate": "/etc/quorvel-cloud/cert.pem", "key": "/etc/quorvel-cloud/key.pem"},
//     "signingKeyFile": "/etc/quorvel-cloud/signing.key",
//     "maxMessageBytes": 16777216                            // optional
//   }
// Relative file names are read against the configuration file's folder. Unknown keys are
// refused, so a misspelt setting is never silently ignored. A database password belongs in
// libpq's password file, not here; the connection string is never logged either way.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::cloudserver {

struct ServerConfig {
  std::string database;
  QString listenAddress = QStringLiteral("0.0.0.0");
  std::uint16_t port = 8443;
  QString certificateFile;
  QString keyFile;
  QString signingKeyFile;
  std::size_t maxMessageBytes = 0;  // 0: the protocol's default

  // FormatException with what is wrong; FileSystemException when the file cannot be read.
  static ServerConfig load(const QString& path);
  static ServerConfig parse(const std::string& text, const QString& folder);
};

// The token signing key: at least 32 bytes. FileSystemException when it cannot be read,
// FormatException when it is too short.
std::string readSigningKey(const QString& path);
// Writes a fresh random key readable only by its owner, unless the file exists. True when made.
bool createSigningKey(const QString& path);

}  // namespace quorvel::cloudserver
