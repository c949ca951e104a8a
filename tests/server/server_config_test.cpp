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
  "maxMessageBytes": 65536
})";

TEST(ServerConfig, ReadsEverySettingAndResolvesFilesBesideIt) {
  const auto config = ServerConfig::parse(kFull, QStringLiteral("/etc/quorvel-cloud"));
  EXPECT_EQ(config.database, "host=/run/postgresql dbname=quorvel");
  EXPECT_EQ(config.listenAddress, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(config.port, 9443);
  EXPECT_EQ(config.certificateFile, QStringLiteral("/etc/quorvel-cloud/cert.pem"));
  EXPECT_EQ(config.keyFile, QStringLiteral("/etc/quorvel-cloud/key.pem"));
  EXPECT_EQ(config.signingKeyFile, QStringLiteral("/etc/quorvel-cloud/signing.key"));
  EXPECT_EQ(config.maxMessageBytes, 65536u);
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
