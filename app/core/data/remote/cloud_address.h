#pragma once

// Where this till's cloud is: a quorvel-cloud named on the command line ("--cloud wss://host:port/",
// with "--cloud-ca file.pem" when its certificate is not signed by an authority the system
// trusts) or in "cloud.json" in the application support folder ({"address": ..., "certificateAuthority": ...});
// none: the embedded engine, as a till that runs alone. Only TLS addresses are taken.

#include "core/config/firebase_bootstrap.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace quorvel::cloud {

class CloudApp;
class SessionKeeper;

struct CloudAddress {
  QUrl url;
  QString certificateAuthority;  // a PEM file; empty: the system's authorities
  bool operator==(const CloudAddress&) const = default;
};

inline constexpr const char* kCloudSettingsFileName = "cloud.json";
inline constexpr const char* kRemoteSessionFileName = "cloud-session";

// FormatException with a message for the owner when an address is given but unusable.
std::optional<CloudAddress> cloudAddressFrom(const QStringList& arguments, const QString& settingsFolder);

// This device's sign-in with a quorvel-cloud, kept in a file only its user may read.
std::unique_ptr<SessionKeeper> fileSessionKeeper(const QString& path);

// This till connected to `address`, its sign-in kept in the application support folder.
std::shared_ptr<CloudApp> connectTill(const CloudAddress& address, const QString& applicationSupport);

// Start-up's connection: to the cloud `arguments` or the settings file name, else the embedded
// engine, in the folders of `process`. The address is read when start-up connects, so a bad one
// is reported like any start failure.
FirebaseBootstrap::Connect tillConnector(QStringList arguments, std::shared_ptr<ProcessState> process);

}  // namespace quorvel::cloud
