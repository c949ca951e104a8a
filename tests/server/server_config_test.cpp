#include "server_config.h"

#include "core/errors/error_types.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::cloudserver {
namespace {

const char* kFull = R"({
  "database": "host=/run/postgresql dbname=quorvel",
  "listen": {"address": "127.0.0.1", "port": 9443},
  "tls": {"certificate": "cert.pem", "key": "/etc/quorvel-cloud/key.pem"},
  "signingKeyFile": "signing.key",
  "maxMessageBytes": 65536,
  "proxyProtocolFrom": ["10.0.0.2", "fd00::2"],
  "limits": {"maxConnections": 2000, "maxHandshakesPerAddress": 4, "maxUnprovenPerAddress": 32,
             "maxUnprovenConnections": 300, "handshakeTimeoutSeconds": 5,
             "signInTimeoutSeconds": 300, "maxQueuedBytes": 1048576, "pauseReadingAtBytes": 65536,
             "maxListenersPerConnection": 200,
             "hashWorkers": 4, "maxWaitingHashes": 10, "accountsPerAddressPerHour": 5},
  "mail": {"linkAddress": "https://cloud.example.com:8443/", "folder": "/var/lib/quorvel-cloud/mail",
           "smtp": {"url": "smtp://relay.example.com:587", "from": "till@example.com", "username": "till",
                    "passwordFile": "smtp.password", "certificateAuthority": "relay-ca.pem"}}
})";

const char* kLeast = R"({"database":"d","listen":{"port":1},"tls":{"certificate":"c","key":"k"},"signingKeyFile":"s"})";

TEST(ServerConfig, ReadsEverySettingAndResolvesFilesBesideIt) {
  const auto config = ServerConfig::parse(kFull, QStringLiteral("/etc/quorvel-cloud"));
  EXPECT_EQ(config.database, "host=/run/postgresql dbname=quorvel");
  EXPECT_EQ(config.listenAddress, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(config.port, 9443);
  EXPECT_EQ(config.certificateFile, QStringLiteral("/etc/quorvel-cloud/cert.pem"));
  EXPECT_EQ(config.keyFile, QStringLiteral("/etc/quorvel-cloud/key.pem"));
  EXPECT_EQ(config.signingKeyFile, QStringLiteral("/etc/quorvel-cloud/signing.key"));
  EXPECT_EQ(config.maxMessageBytes, 65536u);
  EXPECT_EQ(config.limits.maxConnections, 2000);
  EXPECT_EQ(config.limits.maxHandshakesPerAddress, 4);
  EXPECT_EQ(config.limits.maxUnprovenPerAddress, 32);
  EXPECT_EQ(config.limits.maxUnproven, 300);
  EXPECT_EQ(config.limits.handshakeTimeout, std::chrono::seconds(5));
  EXPECT_EQ(config.limits.signInTimeout, std::chrono::seconds(300));
  EXPECT_EQ(config.limits.maxQueuedBytes, 1048576u);
  EXPECT_EQ(config.limits.pauseReadingAtBytes, 65536u);
  EXPECT_EQ(config.limits.maxListeners, 200u);
  EXPECT_EQ(config.limits.hashWorkers, 4);
  EXPECT_EQ(config.limits.maxWaitingHashes, 10);
  EXPECT_EQ(config.limits.accountsPerAddressPerHour, 5);
  EXPECT_EQ(config.proxyProtocolFrom, (std::vector<QHostAddress>{QHostAddress(QStringLiteral("10.0.0.2")),
                                                                 QHostAddress(QStringLiteral("fd00::2"))}));
  EXPECT_EQ(config.mail.linkAddress, QStringLiteral("https://cloud.example.com:8443"));
  EXPECT_EQ(config.mail.folder, QStringLiteral("/var/lib/quorvel-cloud/mail"));
  ASSERT_TRUE(config.mail.smtp.has_value());
  EXPECT_EQ(config.mail.smtp->url, "smtp://relay.example.com:587");
  EXPECT_EQ(config.mail.smtp->from, "till@example.com");
  EXPECT_EQ(config.mail.smtp->username, "till");
  EXPECT_EQ(config.mail.smtp->passwordFile, QStringLiteral("/etc/quorvel-cloud/smtp.password"));
  EXPECT_EQ(config.mail.smtp->certificateAuthority, QStringLiteral("/etc/quorvel-cloud/relay-ca.pem"));

  // Without a mail section: no relay, mails kept as files beside the configuration.
  const auto least = ServerConfig::parse(kLeast, QStringLiteral("/etc/quorvel-cloud"));
  EXPECT_FALSE(least.mail.smtp.has_value());
  EXPECT_EQ(least.mail.folder, QStringLiteral("/etc/quorvel-cloud/mail"));
  EXPECT_TRUE(least.mail.linkAddress.isEmpty());
  // Without limits: the defaults.
  EXPECT_EQ(least.limits.maxHandshakesPerAddress, ServerLimits().maxHandshakesPerAddress);
  EXPECT_EQ(least.limits.signInTimeout, ServerLimits().signInTimeout);
  EXPECT_TRUE(least.proxyProtocolFrom.empty());
}

TEST(ServerConfig, RefusesWhatItDoesNotUnderstand) {
  const char* cases[] = {
      "not json",
      R"({"listen":{"port":1},"tls":{"certificate":"c","key":"k"},"signingKeyFile":"s"})",
      R"({"database":"","listen":{"port":1},"tls":{"certificate":"c","key":"k"},"signingKeyFile":"s"})",
      R"({"database":"d","listen":{"port":70000},"tls":{"certificate":"c","key":"k"},"signingKeyFile":"s"})",
      R"({"database":"d","listen":{"port":-1},"tls":{"certificate":"c","key":"k"},"signingKeyFile":"s"})",
      R"({"database":"d","listen":{"port":1,"host":"x"},"tls":{"certificate":"c","key":"k"},"signingKeyFile":"s"})",
      R"({"database":"d","listen":{"port":1},"tls":{"certificate":"c"},"signingKeyFile":"s"})",
      R"({"database":"d","listen":{"port":1},"signingKeyFile":"s"})",
      R"({"database":"d","listen":{"port":1},"tls":{"certificate":"c","key":"k"}})",
      R"({"database":"d","listen":{"port":1},"tls":{"certificate":"c","key":"k"},"signingKeyFile":"s","maxMessageBytes":10})",
      R"({"database":"d","listen":{"port":1},"tls":{"certificate":"c","key":"k"},"signingKeyFile":"s","signingKey":"inline"})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ServerConfig::parse(text, QStringLiteral("/etc")), FormatException);
  }
  // Mail settings that would send in the clear, put a secret in the file, or lead links astray.
  const char* mailCases[] = {
      R"({"linkAddress":"http://cloud.example.com"})",
      R"({"linkAddress":"https://cloud.example.com/verify"})",
      R"({"linkAddress":"not an address"})",
      R"({"smtp":{"url":"http://relay.example.com","from":"a@example.com"}})",
      R"({"smtp":{"url":"smtp://user:secret@relay.example.com","from":"a@example.com"}})",
      R"({"smtp":{"url":"smtp://relay.example.com"}})",
      R"({"smtp":{"url":"smtp://relay.example.com","from":"a@example.com
Bcc: b@example.com"}})",
      R"({"smtp":{"url":"smtp://relay.example.com","from":"a@example.com","username":"u"}})",
      R"({"smtp":{"url":"smtp://relay.example.com","from":"a@example.com","password":"inline"}})",
      R"({"smtp":{"url":"smtp://relay.example.com","from":"a@example.com","insecure":true}})",
  };
  for (const char* mail : mailCases) {
    SCOPED_TRACE(mail);
    std::string text = kLeast;
    text.insert(text.size() - 1, std::string(R"(,"mail":)") + mail);
    EXPECT_THROW(ServerConfig::parse(text, QStringLiteral("/etc")), FormatException);
  }
  // Limits that are unknown, not whole numbers, or would leave the server serving nobody.
  const char* limitCases[] = {
      R"({"maxConections":10})",         R"({"maxConnections":0})",          R"({"maxConnections":"many"})",
      R"({"signInTimeoutSeconds":0})",   R"({"maxQueuedBytes":1024})",       R"({"hashWorkers":0})",
      R"({"handshakeTimeoutSeconds":1.5})", R"({"accountsPerAddressPerHour":-1})", R"({"pauseReadingAtBytes":10})",
      R"([])",
  };
  for (const char* limits : limitCases) {
    SCOPED_TRACE(limits);
    std::string text = kLeast;
    text.insert(text.size() - 1, std::string(R"(,"limits":)") + limits);
    EXPECT_THROW(ServerConfig::parse(text, QStringLiteral("/etc")), FormatException);
  }
  // Balancers named other than by one IP address each.
  const char* proxyCases[] = {R"("10.0.0.2")", R"(["balancer.internal"])", R"(["10.0.0.0/8"])", R"([10])", R"({})"};
  for (const char* peers : proxyCases) {
    SCOPED_TRACE(peers);
    std::string text = kLeast;
    text.insert(text.size() - 1, std::string(R"(,"proxyProtocolFrom":)") + peers);
    EXPECT_THROW(ServerConfig::parse(text, QStringLiteral("/etc")), FormatException);
  }
  EXPECT_THROW(ServerConfig::load(QStringLiteral("/nonexistent/config.json")), FileSystemException);
}

TEST(ServerConfig, SigningKeyIsMadeOnceReadableOnlyByItsOwner) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("signing.key"));
  ASSERT_TRUE(createSigningKey(path));
  EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const std::string key = readSigningKey(path);
  EXPECT_GE(key.size(), 32u);
  EXPECT_FALSE(createSigningKey(path));  // never replaced: every token signed with it stays valid
  EXPECT_EQ(readSigningKey(path), key);

  const QString shortKey = folder.filePath(QStringLiteral("short.key"));
  QFile file(shortKey);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("too short");
  file.close();
  EXPECT_THROW(readSigningKey(shortKey), FormatException);
  EXPECT_THROW(readSigningKey(folder.filePath(QStringLiteral("missing.key"))), FileSystemException);
}

}  // namespace
}  // namespace quorvel::cloudserver
