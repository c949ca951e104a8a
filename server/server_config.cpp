/*
 * Turns the JSON configuration into a ServerConfig, and reads or creates the secret files kept
 * beside it. load passes the file's text and folder to parse, which works block by block:
 * onlyKnownKeys first proves that a block is an object with no misspelt setting, then the getters
 * fetch its values and throw a FormatException on a wrong one. Settings left out keep the defaults
 * of the structs. Certificate, key and password files are only turned into paths by parse; the
 * signing key and SMTP password are read by calls of their own.
 */
#include "server_config.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <nlohmann/json.hpp>
#include <sodium.h>

namespace quorvel::cloudserver {
namespace {

using Json = nlohmann::json;

// The error text in readSigningKey spells this number out, so the two change together.
constexpr std::size_t kMinSigningKeyBytes = 32;

// The result refers into `object` and lives no longer than the parsed document, which parse keeps
// in a local for its whole run. A key set to null counts as present and is left to the caller's
// type check.
const Json& required(const Json& object, const char* key, const char* where) {
  const auto it = object.find(key);
  if (it == object.end()) throw FormatException(std::string(where) + ": \"" + key + "\" is missing");
  return *it;
}

// An empty text is refused like a wrong type, so an optional setting is turned off by leaving it
// out, not by writing "".
std::string requiredText(const Json& object, const char* key, const char* where) {
  const Json& value = required(object, key, where);
  if (!value.is_string() || value.get<std::string>().empty())
    throw FormatException(std::string(where) + ": \"" + key + "\" must be a non-empty text");
  return value.get<std::string>();
}

// Callers count on the object test: find() and contains() on a list or a number just report
// nothing there, so a block of the wrong type would pass for one with no settings. Only names are
// checked here; {"adress": "::1"} in "listen" is refused, while a missing "port" is left to
// required().
void onlyKnownKeys(const Json& object, std::initializer_list<const char*> keys, const char* where) {
  if (!object.is_object()) throw FormatException(std::string(where) + " must be an object");
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* allowed : keys) known = known || key == allowed;
    if (!known) throw FormatException(std::string(where) + ": unknown setting \"" + key + "\"");
  }
}

// A whole number from `least` to `most`.
std::int64_t wholeNumber(const Json& object, const char* key, std::int64_t least, std::int64_t most) {
  // Callers check that the key is there first, since at() would throw the JSON library's own
  // exception instead of a FormatException.
  const Json& value = object.at(key);
  // 5.0 is refused because it parses as a floating-point number. A value past the signed 64-bit
  // range, such as 2^63, turns negative in get() and so falls below `least`, which is at least 1
  // in the calls here.
  if (!value.is_number_integer() || value.get<std::int64_t>() < least || value.get<std::int64_t>() > most)
    throw FormatException(std::string("limits: \"") + key + "\" must be a whole number from " + std::to_string(least) +
                          " to " + std::to_string(most));
  return value.get<std::int64_t>();
}

// Each setting is written only when its key is present, so the defaults stay in ServerLimits
// alone. Where 0 means a derived value there (maxConnections, maxUnproven), the file can't say 0:
// the range starts at 1, and leaving the key out is how to ask for it. The upper bounds also keep
// the casts to int from cutting anything off.
ServerLimits parseLimits(const Json& json) {
  onlyKnownKeys(json,
                {"maxConnections", "maxHandshakesPerAddress", "maxUnprovenPerAddress", "maxUnprovenConnections",
                 "handshakeTimeoutSeconds", "signInTimeoutSeconds",
                 "maxQueuedBytes", "pauseReadingAtBytes", "maxListenersPerConnection", "hashWorkers", "maxWaitingHashes",
                 "accountsPerAddressPerHour"},
                "limits");
  ServerLimits limits;
  const auto given = [&](const char* key) { return json.contains(key); };
  if (given("maxConnections")) limits.maxConnections = int(wholeNumber(json, "maxConnections", 1, 1'000'000));
  if (given("maxHandshakesPerAddress"))
    limits.maxHandshakesPerAddress = int(wholeNumber(json, "maxHandshakesPerAddress", 1, 100'000));
  if (given("maxUnprovenPerAddress"))
    limits.maxUnprovenPerAddress = int(wholeNumber(json, "maxUnprovenPerAddress", 1, 1'000'000));
  if (given("maxUnprovenConnections"))
    limits.maxUnproven = int(wholeNumber(json, "maxUnprovenConnections", 1, 1'000'000));
  // Written in seconds, kept in milliseconds: 10 becomes 10'000 by the implicit chrono conversion.
  if (given("handshakeTimeoutSeconds"))
    limits.handshakeTimeout = std::chrono::seconds(wholeNumber(json, "handshakeTimeoutSeconds", 1, 600));
  if (given("signInTimeoutSeconds"))
    limits.signInTimeout = std::chrono::seconds(wholeNumber(json, "signInTimeoutSeconds", 1, 86'400));
  // The bound is 2^40 bytes (1 TiB); the shift is done in 64 bits because it would overflow an
  // int.
  if (given("maxQueuedBytes"))
    limits.maxQueuedBytes = std::size_t(wholeNumber(json, "maxQueuedBytes", 64 * 1024, std::int64_t(1) << 40));
  if (given("pauseReadingAtBytes"))
    limits.pauseReadingAtBytes = std::size_t(wholeNumber(json, "pauseReadingAtBytes", 4096, std::int64_t(1) << 40));
  if (given("maxListenersPerConnection"))
    limits.maxListeners = std::size_t(wholeNumber(json, "maxListenersPerConnection", 1, 1'000'000));
  if (given("hashWorkers")) limits.hashWorkers = int(wholeNumber(json, "hashWorkers", 1, 256));
  if (given("maxWaitingHashes")) limits.maxWaitingHashes = int(wholeNumber(json, "maxWaitingHashes", 1, 100'000));
  if (given("accountsPerAddressPerHour"))
    limits.accountsPerAddressPerHour = int(wholeNumber(json, "accountsPerAddressPerHour", 1, 1'000'000));
  return limits;
}

// One bad entry refuses the whole configuration instead of being skipped, so a balancer can't drop
// out of the list unnoticed. An empty list is accepted and means the same as no list.
std::vector<QHostAddress> parseProxyPeers(const Json& json) {
  const char* wrong = "configuration: \"proxyProtocolFrom\" must be a list of IP addresses";
  if (!json.is_array()) throw FormatException(wrong);
  std::vector<QHostAddress> peers;
  for (const Json& entry : json) {
    QHostAddress address;
    if (!entry.is_string() || !address.setAddress(QString::fromStdString(entry.get<std::string>())))
      throw FormatException(wrong);
    peers.push_back(address);
  }
  return peers;
}

// With the folder /etc/quorvel-cloud, "cert.pem" becomes /etc/quorvel-cloud/cert.pem and
// /srv/cert.pem stays as it is. The disk isn't touched, so a missing file shows only when
// something opens it.
QString besideConfig(const QString& folder, const std::string& name) {
  const QString path = QString::fromStdString(name);
  return QFileInfo(path).isAbsolute() ? path : QDir(folder).filePath(path);
}

}  // namespace

ServerConfig ServerConfig::load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw FileSystemException("Couldn't read the configuration file " + path.toStdString() + ".");
  // The folder is made absolute here, so the paths built from it don't depend on the working
  // directory later on.
  return parse(file.readAll().toStdString(), QFileInfo(path).absolutePath());
}

ServerConfig ServerConfig::parse(const std::string& text, const QString& folder) {
  // Without exceptions a syntax error gives a discarded value, which lets callers see a
  // FormatException rather than the JSON library's own type.
  const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) throw FormatException("configuration: not JSON");
  onlyKnownKeys(json, {"database", "listen", "tls", "signingKeyFile", "maxMessageBytes", "limits",
                       "proxyProtocolFrom", "mail", "addressLookup"},
                "configuration");
  ServerConfig config;
  config.database = requiredText(json, "database", "configuration");
  // This block goes to fromJson whole; its keys aren't checked against a list here.
  if (const auto lookup = json.find("addressLookup"); lookup != json.end())
    config.addressLookup = cloud::AddressLookupSettings::fromJson(*lookup);

  const Json& listen = required(json, "listen", "configuration");
  onlyKnownKeys(listen, {"address", "port"}, "listen");
  if (listen.contains("address")) config.listenAddress = QString::fromStdString(requiredText(listen, "address", "listen"));
  const Json& port = required(listen, "port", "listen");
  // A negative number isn't stored as unsigned, so -1 fails the first test. Comparing in 64 bits
  // before the cast keeps 65536 from wrapping round to port 0.
  if (!port.is_number_unsigned() || port.get<std::uint64_t>() > 65535)
    throw FormatException("listen: \"port\" must be a whole number from 0 to 65535");
  config.port = static_cast<std::uint16_t>(port.get<std::uint64_t>());

  const Json& tls = required(json, "tls", "configuration");
  onlyKnownKeys(tls, {"certificate", "key"}, "tls");
  config.certificateFile = besideConfig(folder, requiredText(tls, "certificate", "tls"));
  config.keyFile = besideConfig(folder, requiredText(tls, "key", "tls"));
  config.signingKeyFile = besideConfig(folder, requiredText(json, "signingKeyFile", "configuration"));

  // Left out, it stays 0, which stands for the protocol's default; a 0 written in the file is
  // refused as below 1024.
  if (const auto limit = json.find("maxMessageBytes"); limit != json.end()) {
    if (!limit->is_number_unsigned() || limit->get<std::uint64_t>() < 1024)
      throw FormatException("configuration: \"maxMessageBytes\" must be a whole number of at least 1024");
    config.maxMessageBytes = limit->get<std::size_t>();
  }

  if (const auto limits = json.find("limits"); limits != json.end()) config.limits = parseLimits(*limits);
  if (const auto peers = json.find("proxyProtocolFrom"); peers != json.end())
    config.proxyProtocolFrom = parseProxyPeers(*peers);

  // Set before the "mail" block is looked at, so there is a folder even when that block is absent
  // or names none.
  config.mail.folder = besideConfig(folder, "mail");
  if (const auto mail = json.find("mail"); mail != json.end()) {
    onlyKnownKeys(*mail, {"linkAddress", "folder", "smtp"}, "mail");
    if (mail->contains("folder")) config.mail.folder = besideConfig(folder, requiredText(*mail, "folder", "mail"));
    if (mail->contains("linkAddress")) {
      config.mail.linkAddress = QString::fromStdString(requiredText(*mail, "linkAddress", "mail"));
      const QUrl link(config.mail.linkAddress, QUrl::StrictMode);
      // A port is allowed, and so is a bare "/" as the path, which is cut off below.
      if (!link.isValid() || link.scheme() != QLatin1String("https") || link.host().isEmpty() ||
          (!link.path().isEmpty() && link.path() != QLatin1String("/")) || link.hasQuery())
        throw FormatException("mail: \"linkAddress\" must be an https address with no path, like https://cloud.example.com:8443");
      if (config.mail.linkAddress.endsWith(QLatin1Char('/'))) config.mail.linkAddress.chop(1);
    }
    if (const auto smtp = mail->find("smtp"); smtp != mail->end()) {
      onlyKnownKeys(*smtp, {"url", "from", "username", "passwordFile", "certificateAuthority"}, "smtp");
      SmtpRelayConfig relay;
      relay.url = requiredText(*smtp, "url", "smtp");
      const QUrl url(QString::fromStdString(relay.url), QUrl::StrictMode);
      // A user or password inside the address is refused because they have settings of their own,
      // with the password in a separate file.
      if (!url.isValid() || (url.scheme() != QLatin1String("smtp") && url.scheme() != QLatin1String("smtps")) ||
          url.host().isEmpty() || !url.userInfo().isEmpty())
        throw FormatException("smtp: \"url\" must be smtp://host:port or smtps://host:port, without a user or password");
      relay.from = requiredText(*smtp, "from", "smtp");
      // The address is later put between angle brackets in the envelope and the "From:" header,
      // where a bracket or line break would end it early. The part after '@' becomes the domain of
      // the Message-ID.
      if (relay.from.find_first_of("\r\n<>") != std::string::npos || relay.from.find('@') == std::string::npos)
        throw FormatException("smtp: \"from\" must be one plain mail address");
      if (smtp->contains("username")) relay.username = requiredText(*smtp, "username", "smtp");
      if (smtp->contains("passwordFile"))
        relay.passwordFile = besideConfig(folder, requiredText(*smtp, "passwordFile", "smtp"));
      // The other way round is accepted: a password file without a user name passes.
      if (!relay.username.empty() && relay.passwordFile.isEmpty())
        throw FormatException("smtp: a \"username\" needs its \"passwordFile\"");
      if (smtp->contains("certificateAuthority"))
        relay.certificateAuthority = besideConfig(folder, requiredText(*smtp, "certificateAuthority", "smtp"));
      config.mail.smtp = std::move(relay);
    }
  }
  return config;
}

// Only line ends are stripped: "secret\r\n" gives "secret", while spaces stay part of the
// password. An empty file gives an empty password, not an exception.
std::string readSmtpPassword(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw FileSystemException("Couldn't read the SMTP password file " + path.toStdString() + ".");
  QByteArray password = file.readLine();
  while (password.endsWith('\n') || password.endsWith('\r')) password.chop(1);
  return password.toStdString();
}

// The bytes are used raw and in full, so a line end at the end of the file is part of the key and
// counts towards its length.
std::string readSigningKey(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw FileSystemException("Couldn't read the signing key file " + path.toStdString() + ".");
  const QByteArray key = file.readAll();
  if (static_cast<std::size_t>(key.size()) < kMinSigningKeyBytes)
    throw FormatException("The signing key file holds fewer than 32 bytes.");
  return key.toStdString();
}

// False means a file was already there and was left untouched; its contents aren't checked here.
// Failures throw.
bool createSigningKey(const QString& path) {
  if (QFileInfo::exists(path)) return false;
  // sodium_init returns 1 when it has run before, so only a negative result is a failure. It has
  // to come before randombytes_buf.
  if (sodium_init() < 0) throw StateError("The cryptography library could not start.");
  QByteArray key(64, '\0');
  randombytes_buf(key.data(), static_cast<std::size_t>(key.size()));
  // Created readable only by its owner (the server's account), and never over an existing file.
  QFile file(path);
  // NewOnly also covers a file that appears after the check above: the open fails and throws, and
  // that file is kept.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    throw FileSystemException("Couldn't create the signing key file " + path.toStdString() + ".");
  if (file.write(key) != key.size() || !file.flush()) {
    // A partly written file must not stay: the next call would find it, return false and leave a
    // short key in use.
    file.remove();
    throw FileSystemException("Couldn't write the signing key file " + path.toStdString() + ".");
  }
  return true;
}

}  // namespace quorvel::cloudserver
