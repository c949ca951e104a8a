// The till's own mail: each mail a file readable by its owner only, with a link served on
// loopback that confirms the address once, or changes the password through a form.
#include "accounts_fixture.h"
#include "core/data/firebase/till_mail.h"
#include "core/platform/folder_roots.h"
#include "support/temporary_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {

// One raw HTTP exchange with the link server: its status code and body.
std::pair<int, QString> exchange(quint16 port, const QByteArray& request) {
  // The signals arrive while the loop below handles events. The reply counts as complete when the
  // connection closes, since nothing here reads a Content-Length; a server that never closed it
  // would hold the loop for its full five seconds.
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  QByteArray reply;
  bool done = false;
  QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply += socket.readAll(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, [&] { done = true; });
  QElapsedTimer timer;
  timer.start();
  while (!done && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Picks up whatever is still in the socket's buffer when the loop ends.
  reply += socket.readAll();
  // "HTTP/1.1 " is nine characters, so the status starts at index 9. No reply at all gives 0,
  // which matches no expected status.
  const int status = reply.mid(9, 3).toInt();
  return {status, QString::fromUtf8(reply.mid(reply.indexOf("\r\n\r\n") + 4))};
}

// The path is sent as given, so a caller must percent-encode it first.
QByteArray get(const QString& pathAndQuery) {
  return "GET " + pathAndQuery.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The form has to be URL-encoded already; its length is taken in bytes after that encoding.
QByteArray post(const QString& path, const QByteArray& form) {
  return "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " + QByteArray::number(form.size()) + "\r\n\r\n" + form;
}

// The members are built in the order written: the mail needs both the account store and the
// folder, and is destroyed before them.
class TillMailTest : public ::testing::Test {
 protected:
  quorvel::testing::TemporaryFolders roots;
  std::shared_ptr<AccountStore> accounts = std::make_shared<AccountStore>(testing::cheapAccounts());
  TillMail mail{accounts, roots.documents()};

  QStringList mailFiles() const {
    return QDir(QDir(roots.documents()).filePath(QStringLiteral("Quorvel Mail"))).entryList(QDir::Files, QDir::Name);
  }
  QString readMail(const QString& name) const {
    QFile file(QDir(QDir(roots.documents()).filePath(QStringLiteral("Quorvel Mail"))).filePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // Masks out the read and write bits of group and others; one of them set fails the test.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                    QFileDevice::WriteOther),
              QFileDevice::Permissions()) << "a mail file carries a one-time code";
    return QString::fromUtf8(file.readAll());
  }
  static QString pathOfLink(const QString& text) {
    const auto match = QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:\\d+(/\\S+)")).match(text);
    EXPECT_TRUE(match.hasMatch()) << text.toStdString();
    return match.captured(1);
  }
};

TEST_F(TillMailTest, VerifyLinkConfirmsOnce) {
  const auto session = accounts->createAccount("olivia@example.com", "secret1");
  accounts->sendEmailVerification(session.account.uid);
  // No events are handled in between, so the file has to be written before sendEmailVerification
  // returns.
  ASSERT_EQ(mailFiles().size(), 1);
  const QString text = readMail(mailFiles()[0]);
  EXPECT_TRUE(text.contains(QStringLiteral("To: olivia@example.com")));
  EXPECT_TRUE(mailFiles()[0].endsWith(QStringLiteral("verify-email.txt")));
  const QString link = pathOfLink(text);

  auto [status, page] = exchange(mail.port(), get(link));
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(page.contains(QStringLiteral("Your email is confirmed.")));
  // The page's style sheet is written out as it is sent: a doubled "%" would drop the rule.
  EXPECT_TRUE(page.contains(QStringLiteral("width:100%;"))) << page.toStdString();
  EXPECT_FALSE(page.contains(QStringLiteral("%%")));
  EXPECT_TRUE(accounts->account(session.account.uid)->emailVerified);

  std::tie(status, page) = exchange(mail.port(), get(link));
  EXPECT_EQ(status, 400) << "each code works once";
}

TEST_F(TillMailTest, ResetLinkShowsAFormAndChangesThePassword) {
  accounts->createAccount("olivia@example.com", "secret1");
  accounts->sendPasswordReset("olivia@example.com");
  ASSERT_EQ(mailFiles().size(), 1);
  const QString link = pathOfLink(readMail(mailFiles()[0]));
  // Skips the five characters of "code=" and takes the rest, so the code must be the last
  // parameter of the link.
  const QString code = link.mid(link.indexOf(QStringLiteral("code=")) + 5);

  // Opening the form must not spend the code, as the posts below still need it.
  auto [status, page] = exchange(mail.port(), get(link));
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(page.contains(QStringLiteral("name=\"confirmation\"")));

  struct Case {
    const char* form;
    int status;
    const char* shows;
  };
  const QByteArray c = code.toUtf8();
  // The order matters, because all four posts carry the same code. The two refused forms must
  // leave it usable, the third spends it and the fourth finds it used. "12345" is one character
  // short of six.
  const Case cases[] = {
      {"password=12345&confirmation=12345", 400, "Use at least 6 characters"},
      {"password=newpass1&confirmation=newpass2", 400, "Passwords do not match"},
      {"password=new+pass%3C1&confirmation=new+pass%3C1", 200, "Your password is changed."},
      {"password=another1&confirmation=another1", 400, "This link has been used"},
  };
  for (const Case& k : cases) {
    std::tie(status, page) = exchange(mail.port(), post(QStringLiteral("/reset"), "code=" + c + "&" + k.form));
    EXPECT_EQ(status, k.status) << k.form;
    EXPECT_TRUE(page.contains(QString::fromUtf8(k.shows))) << k.form << ": " << page.toStdString();
  }
  // "+" is decoded to a space and "%3C" to "<", so the password typed as new+pass%3C1 is stored as
  // "new pass<1".
  EXPECT_NO_THROW(accounts->signIn("olivia@example.com", "new pass<1"));
}

TEST_F(TillMailTest, RefusesWhatItNeedNotServe) {
  // The last request announces 999999 bytes and sends none, so the server has to refuse it from
  // the header instead of waiting for the body.
  const std::pair<QByteArray, int> cases[] = {
      {get(QStringLiteral("/../../etc/passwd")), 404},
      {get(QStringLiteral("/verify?code=unknown")), 400},
      {"DELETE /verify?code=x HTTP/1.1\r\n\r\n", 405},
      {"garbage\r\n\r\n", 400},
      {"POST /reset HTTP/1.1\r\nContent-Length: 999999\r\n\r\n", 413},
  };
  for (const auto& [request, status] : cases) {
    EXPECT_EQ(exchange(mail.port(), request).first, status) << request.toStdString();
  }
  // Unknown codes are escaped when they come back in the form.
  const auto [status, page] = exchange(mail.port(), get(QStringLiteral("/reset?code=%22%3E%3Cscript%3E")));
  // An unknown code still gets the form here, unlike /verify, which answers 400. The encoded code
  // reads "><script> and would break out of an attribute if written as it is.
  EXPECT_EQ(status, 200);
  EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
}

TEST_F(TillMailTest, ListenerMaySendMailWhileBeingTold) {
  const auto session = accounts->createAccount("olivia@example.com", "secret1");
  // A second mail sent from inside the delivery of the first, as a re-entering caller would.
  int told = 0;
  // The counter ends the recursion: the first call sends another mail, the second sends none. A
  // plain lock held while the listener is called would hang here.
  accounts->setMailListener([&](const OutboxMail&) {
    if (++told == 1) accounts->sendEmailVerification(session.account.uid);
  });
  accounts->sendEmailVerification(session.account.uid);
  // Both deliveries are over when the outer call returns, so the listener is told within the call
  // that sends.
  EXPECT_EQ(told, 2);
  EXPECT_EQ(accounts->outbox().size(), 2u);
}

}  // namespace
}  // namespace quorvel::cloud
