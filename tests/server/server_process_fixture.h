#pragma once

// quorvel-cloud processes on one private PostgreSQL for the tests: a throw-away certificate for
// 127.0.0.1 (the one authority the devices trust), a configuration, the schema made with
// --init-db, and the program started and killed as a test needs.

#include "support/private_postgres.h"
#include "test_certificate.h"

#include "core/data/remote/messages.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace quorvel::cloudserver {

constexpr int kWaitMs = 20'000;
constexpr int kTestMessageLimit = 64 * 1024;

class ServerProcess {
 public:
  ~ServerProcess() { kill(); }
  // Starts the program (with at most `fileLimit` open files when given); the port once it says
  // it listens, 0 when it did not.
  quint16 start(const QString& config, std::optional<int> fileLimit = std::nullopt) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    if (fileLimit)
      process_.start(QStringLiteral("prlimit"), {QStringLiteral("--nofile=%1:%1").arg(*fileLimit),
                                                 QStringLiteral(QUORVEL_CLOUD_PROGRAM), QStringLiteral("--config"), config});
    else
      process_.start(QStringLiteral(QUORVEL_CLOUD_PROGRAM), {QStringLiteral("--config"), config});
    static const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
    quint16 port = 0;
    // The port says whether it started; a wait that ran out leaves it 0.
    (void)QTest::qWaitFor(
        [&] {
          output_ += process_.readAll();
          const auto match = listening.match(QString::fromUtf8(output_));
          if (match.hasMatch()) port = static_cast<quint16>(match.captured(1).toUInt());
          return port != 0 || process_.state() == QProcess::NotRunning;
        },
        kWaitMs);
    return port;
  }
  void kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(kWaitMs);
  }
  QByteArray output() { return output_ += process_.readAll(); }
  qint64 pid() const { return process_.processId(); }

 private:
  QProcess process_;
  QByteArray output_;
};

class CloudServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* postgres = testing::PrivatePostgres::shared();
    if (!postgres) GTEST_SKIP() << "PostgreSQL cannot run here: " << testing::PrivatePostgres::why();
    ASSERT_TRUE(folder_.isValid());
    // A throw-away certificate for 127.0.0.1, the one authority the devices trust.
    const auto authority = makeTestCertificate(folder_.path());
    if (!authority) GTEST_SKIP() << "openssl is missing or failed";
    authority_ = *authority;

    const Json config{{"database", postgres->freshSchema()},
                      {"listen", {{"address", "127.0.0.1"}, {"port", 0}}},
                      {"tls", {{"certificate", "cert.pem"}, {"key", "key.pem"}}},
                      {"signingKeyFile", "signing.key"},
                      {"maxMessageBytes", kTestMessageLimit}};
    configJson_ = config;
    config_ = folder_.filePath(QStringLiteral("config.json"));
    QFile file(config_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(config.dump(2)));
    file.close();

    QProcess init;
    init.setProcessChannelMode(QProcess::MergedChannels);
    init.start(QStringLiteral(QUORVEL_CLOUD_PROGRAM), {QStringLiteral("--config"), config_, QStringLiteral("--init-db")});
    ASSERT_TRUE(init.waitForFinished(kWaitMs));
    const QByteArray said = init.readAll();
    ASSERT_EQ(init.exitCode(), 0) << said.toStdString();
    // The connection string may hold a password: it is never said.
    EXPECT_FALSE(said.contains("search_path")) << said.toStdString();
    ASSERT_TRUE(QFile::exists(folder_.filePath(QStringLiteral("signing.key"))));
  }

  // Started on `port` (0: any free one), with the settings in `changes` over the test's own and
  // at most `fileLimit` open files; the port it listens on, 0 when it did not start.
  quint16 startServer(ServerProcess& server, quint16 port = 0, const Json& changes = Json::object(),
                      std::optional<int> fileLimit = std::nullopt) {
    QString config = config_;
    if (port != 0 || !changes.empty()) {
      config = folder_.filePath(QStringLiteral("config-%1-%2.json").arg(port).arg(++configs_));
      Json fixed = configJson_;
      fixed["listen"]["port"] = port;
      fixed.merge_patch(changes);
      QFile file(config);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QByteArray::fromStdString(fixed.dump(2)));
    }
    const quint16 listening = server.start(config, fileLimit);
    EXPECT_NE(listening, 0) << server.output().toStdString();
    return listening;
  }

  QTemporaryDir folder_;
  int configs_ = 0;
  QString config_;
  Json configJson_;
  QSslCertificate authority_;
};


}  // namespace quorvel::cloudserver
