#pragma once

// quorvel-cloud's one configuration file, JSON:
//   {
//     "database": "host=/run/postgresql dbname=quorvel",   // a libpq connection string
//     "listen": {"address": "0.0.0.0", "port": 8443},
//     "tls": {"certificate": "/etc/quorvel-cloud/cert.pem", "key": "/etc/quorvel-cloud/key.pem"},
//     "signingKeyFile": "/etc/quorvel-cloud/signing.key",
//     "maxMessageBytes": 16777216,                           // optional
//     "proxyProtocolFrom": ["10.0.0.2"],                     // optional: balancers sending PROXY headers
//     "limits": {                                            // optional, each one too
//       "maxConnections": 10000,             // within the open-file limit less 128
//       "maxHandshakesPerAddress": 16,       // connections of one address in their handshake
//       "maxUnprovenPerAddress": 256,        // connections of one address not signed in
//       "maxUnprovenConnections": 2500,      // of all addresses (a quarter of the cap)
//       "handshakeTimeoutSeconds": 10,       // TLS handshake and request head
//       "signInTimeoutSeconds": 120,         // a connection proving no account is closed
//       "maxQueuedBytes": 67108864,          // unread by a device: its connection is closed
//       "maxListenersPerConnection": 1000,
//       "hashWorkers": 2, "maxWaitingHashes": 64,   // password hashing off the event loop
//       "accountsPerAddressPerHour": 20
//     },
//     "mail": {                                              // optional
//       "linkAddress": "https://cloud.example.com:8443",     // where the mails' links lead
//       "folder": "mail",                                    // mails kept as files (no relay)
//       "smtp": {"url": "smtp://relay.example.com:587", "from": "till@example.com",
//                "username": "till", "passwordFile": "smtp.password",
//                "certificateAuthority": "relay-ca.pem"}  // all but url and from optional
//     },
//     "addressLookup": {                                     // optional: the delivery address search
//       "photon": "https://photon.example.com/api",          // a Photon geocoder's search address
//       "dailyLimit": 1000, "sessionLimit": 20               // lookups per restaurant and day, per search
//     }
//   }
// Without an SMTP relay each account mail is a file in the mail folder ("mail" beside the
// configuration by default), readable by the server's account only. A relay is reached with TLS
// only: "smtps://" from the start, "smtp://" through STARTTLS, which it must offer. Without a link
// address the links lead to this server's listen address and port.
// Relative file names are read against the configuration file's folder. Unknown keys are
// refused, so a misspelt setting is never silently ignored. A database password belongs in
// libpq's password file, not here; the connection string is never logged either way.

#include "server_limits.h"
#include "core/data/firebase/address_lookup.h"

#include <QHostAddress>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cloudserver {

struct SmtpRelayConfig {
  std::string url;
  std::string from;
  std::string username;
  QString passwordFile;
  QString certificateAuthority;  // empty: the system's authorities
};

struct MailConfig {
  QString linkAddress;  // empty: the listen address and port
  QString folder;
  std::optional<SmtpRelayConfig> smtp;
};

struct ServerConfig {
  std::string database;
  QString listenAddress = QStringLiteral("0.0.0.0");
  std::uint16_t port = 8443;
  QString certificateFile;
  QString keyFile;
  QString signingKeyFile;
  std::size_t maxMessageBytes = 0;  // 0: the protocol's default
  ServerLimits limits;
  std::vector<QHostAddress> proxyProtocolFrom;  // empty: no connection's PROXY header is read
  MailConfig mail;
  std::optional<cloud::AddressLookupSettings> addressLookup;  // none: address search isn't available

  // FormatException with what is wrong; FileSystemException when the file cannot be read.
  static ServerConfig load(const QString& path);
  static ServerConfig parse(const std::string& text, const QString& folder);
};

// The token signing key: at least 32 bytes. FileSystemException when it cannot be read,
// FormatException when it is too short.
std::string readSigningKey(const QString& path);
// The relay's password: the file's first line. FileSystemException when it cannot be read.
std::string readSmtpPassword(const QString& path);
// Writes a fresh random key readable only by its owner, unless the file exists. True when made.
bool createSigningKey(const QString& path);

}  // namespace quorvel::cloudserver
