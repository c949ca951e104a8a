// quorvel-cloud's account mails: kept as owner-only files with links to the server's pages when
// no relay is configured; through an SMTP relay only over TLS, so a relay that will not switch
// to TLS gets nothing of the mail and the failure is logged. No real mail leaves the machine:
// the relay here is a small fake speaking plain SMTP on loopback.

#include "server_mail.h"

#include "core/errors/device_log_capture.h"
#include "core/errors/exceptions.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::cloudserver {
namespace {

cloud::OutboxMail verifyMail() {
  cloud::OutboxMail mail;
  mail.kind = cloud::OutboxMail::Kind::verifyEmail;
  mail.to = "olivia@example.com";
  mail.subject = "Verify your email for Quorvel Till";
  mail.body = "Follow the link to verify your email address olivia@example.com.";
  mail.actionCode = "0123abcd";
  mail.sentAt = Instant::fromMillisSinceEpoch(1'760'000'000'000);
  return mail;
}

// Plain SMTP on loopback: greets, answers EHLO (offering STARTTLS or not), refuses STARTTLS,
// and keeps every command it was sent.
class FakeRelay {
 public:
  explicit FakeRelay(bool offersStartTls) : offersStartTls_(offersStartTls) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
  }
  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(server_.serverPort()); }
  QStringList commands;

 private:
  void serve(QTcpSocket* socket) {
    socket->setParent(&server_);
    socket->write("220 relay.test ESMTP\r\n");
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine()).trimmed();
        commands << line;
        const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
        if (verb == QLatin1String("EHLO"))
          socket->write(offersStartTls_ ? "250-relay.test\r\n250-STARTTLS\r\n250 SIZE 1000000\r\n"
                                        : "250-relay.test\r\n250 SIZE 1000000\r\n");
        else if (verb == QLatin1String("STARTTLS"))
          socket->write("454 4.7.0 TLS not available\r\n");
        else if (verb == QLatin1String("QUIT")) {
          socket->write("221 bye\r\n");
          socket->disconnectFromHost();
        } else
          socket->write("250 OK\r\n");
      }
    });
  }
  bool offersStartTls_;
  QTcpServer server_;
};

TEST(ServerMail, WithoutARelayEachMailIsAnOwnerOnlyFileLinkingToTheServer) {
  QTemporaryDir folder;
  ServerMail mail(QStringLiteral("https://cloud.example.com:8443"), folder.filePath(QStringLiteral("mail")), std::nullopt);
  mail.deliver(verifyMail());
  const QDir mails(folder.filePath(QStringLiteral("mail")));
  const QStringList files = mails.entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  QFile file(mails.filePath(files[0]));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions())
      << "a mail file carries a one-time code";
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.startsWith(QStringLiteral("To: olivia@example.com\nSubject: Verify your email for Quorvel Till\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\nhttps://cloud.example.com:8443/verify?code=0123abcd\n"))) << text.toStdString();
}

TEST(ServerMail, ARelayThatWillNotSwitchToTlsGetsNothingOfTheMailAndTheFailureIsLogged) {
  for (const bool offersStartTls : {true, false}) {
    SCOPED_TRACE(offersStartTls ? "STARTTLS offered, then refused" : "STARTTLS not offered");
    FakeRelay relay(offersStartTls);
    SmtpRelay settings;
    settings.url = relay.url();
    settings.from = "till@example.com";
    settings.username = "till";
    settings.password = "relay-secret";
    settings.timeoutSeconds = 20;
    QTemporaryDir folder;
    ServerMail mail(QStringLiteral("https://cloud.example.com"), folder.filePath(QStringLiteral("mail")), settings);
    QString outcome = QStringLiteral("(none)");
    QObject::connect(&mail, &ServerMail::relayed, [&](const QString& error) { outcome = error; });
    testing::DeviceLogCapture log;

    mail.deliver(verifyMail());
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.sending() == 0; }, 30'000));
    EXPECT_FALSE(outcome.isEmpty()) << "a relay without TLS must not take the mail";
    EXPECT_TRUE(outcome.contains(QStringLiteral("STARTTLS"), Qt::CaseInsensitive)) << outcome.toStdString();
    ASSERT_EQ(log.lines.filter(QStringLiteral("a mail was not sent")).size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_FALSE(log.lines.join('\n').contains(QStringLiteral("olivia@example.com")));
    // Nothing of the mail, the sign-in or the addresses went over the plain link.
    const QString said = relay.commands.join(QLatin1Char('\n'));
    EXPECT_TRUE(said.startsWith(QStringLiteral("EHLO"))) << said.toStdString();
    for (const char* never : {"AUTH", "MAIL FROM", "RCPT", "DATA", "0123abcd", "relay-secret"})
      EXPECT_FALSE(said.contains(QLatin1String(never), Qt::CaseInsensitive)) << said.toStdString();
    // Nor was it kept as a file instead: a configured relay is the one way out.
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("mail"))).entryList(QDir::Files).isEmpty());
  }
}

TEST(ServerMail, AMailFieldWithALineBreakIsRefusedBeforeTheRelayIsDialled) {
  SmtpRelay settings;
  settings.url = "smtp://127.0.0.1:9";
  settings.from = "till@example.com";
  EXPECT_THROW(settings.send("a@example.com\r\nRCPT TO:<b@example.com>", "Hi", "text"), ArgumentError);
  EXPECT_THROW(settings.send("a@example.com", "Hi\r\nBcc: b@example.com", "text"), ArgumentError);
}

}  // namespace
}  // namespace quorvel::cloudserver
