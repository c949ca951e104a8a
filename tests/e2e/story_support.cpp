/*
 * Drives a till's window through a new owner's registration and first screens, and stands in for
 * the mail reader and the browser outside it. registerOwner stops at the page asking for the link;
 * the address has to be confirmed next, and openTheRestaurant carries on from there.
 * confirmFromMailFolder joins the two through mailLink and openLink, and turns a missing mail or a
 * refused link into a StoryFailure.
 */
#include "story_support.h"

#include "till_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

namespace quorvel::e2e {

void registerOwner(TillProcess& till, const QString& email) {
  till.step(QStringLiteral("sign-in screen"));
  till.see(QStringLiteral("Sign In"), 60000);
  till.shot(QStringLiteral("sign_in"));

  till.step(QStringLiteral("registration form"));
  till.tap(QStringLiteral("registerLink"));
  till.type(QStringLiteral("businessNameInput"), QStringLiteral("Harbour Cafe"));
  till.tap(QStringLiteral("countryPicker"));
  till.tapText(QStringLiteral("United Kingdom"));
  // The pound sign shows that the country choice has taken effect before the form is filled
  // further.
  till.see(QStringLiteral("\u00A3"));
  till.type(QStringLiteral("displayNameInput"), QStringLiteral("Olivia"));
  till.type(QStringLiteral("registerEmailInput"), email);
  till.type(QStringLiteral("registerPasswordInput"), QStringLiteral("harbour-secret"));
  till.type(QStringLiteral("confirmationInput"), QStringLiteral("harbour-secret"));
  till.tap(QStringLiteral("acceptanceBox"));
  till.shot(QStringLiteral("register_form"));
  till.tap(QStringLiteral("registerAction"));

  till.step(QStringLiteral("review of the details"));
  till.see(QStringLiteral("Confirm your details"));
  till.see(QStringLiteral("Harbour Cafe"));
  till.shot(QStringLiteral("register_review"));
  till.tap(QStringLiteral("confirmCreateAction"));

  till.step(QStringLiteral("confirming the e-mail"));
  till.see(QStringLiteral("I've Confirmed It"), 60000);
  till.shot(QStringLiteral("confirm_email"));
}

// Waits 5 seconds for the first mail, then asks for another and waits mailLink's default 20
// seconds. The link must be opened before the last tap, which tells the till that the address is
// confirmed.
void confirmFromMailFolder(TillProcess& till) {
  QString link = mailLink(till.folder(), QStringLiteral("/verify?"), 5000);
  if (link.isEmpty()) {
    till.tap(QStringLiteral("standingResend"));
    link = mailLink(till.folder(), QStringLiteral("/verify?"));
  }
  if (link.isEmpty()) throw StoryFailure("no verification mail reached the till's mail folder");
  // Covers openLink's 0 for no answer as well as any other status.
  if (openLink(link) != 200) throw StoryFailure("the verification link did not open: " + link.toStdString());
  till.tap(QStringLiteral("standingConfirmed"));
}

void openTheRestaurant(TillProcess& till) {
  till.step(QStringLiteral("store hours"));
  till.see(QStringLiteral("Set your store hours"), 60000);
  for (int day = 1; day <= 7; ++day) {
    till.tap(QStringLiteral("dayOpen%1").arg(day));
    till.tap(QStringLiteral("opens%1").arg(day));
    till.see(QStringLiteral("OPENS AT"));
    // The clock opens at 12:00 PM: noon as it is; midnight with AM.
    till.tapText(QStringLiteral("OK"));
    till.tap(QStringLiteral("closes%1").arg(day));
    till.see(QStringLiteral("CLOSES AT"));
    till.tapText(QStringLiteral("AM"));
    till.tapText(QStringLiteral("OK"));
  }
  till.shot(QStringLiteral("store_hours"));
  till.tapText(QStringLiteral("Save"));
  // Waits for the confirmation to open, so that the second Save lands on it and not again on the
  // hours card.
  till.see(QStringLiteral("Cancel"));
  till.shot(QStringLiteral("store_hours_confirm"));
  till.tapText(QStringLiteral("Save"));

  till.step(QStringLiteral("sales records notice"));
  till.see(QStringLiteral("Your sales records"), 60000);
  till.shot(QStringLiteral("records_notice"));
  till.tapText(QStringLiteral("I Understand and Accept"));
  till.step(QStringLiteral("dashboard"));
  till.see(QStringLiteral("Cash in to start taking orders."), 60000);

  // A new owner is offered the menu import once, over the dashboard.
  till.step(QStringLiteral("menu import offer"));
  till.see(QStringLiteral("Import your menu with AI?"));
  till.shot(QStringLiteral("menu_import_offer"));
  till.tapText(QStringLiteral("Not Now"));
  till.gone(QStringLiteral("Import your menu with AI?"));
}

// Rescans the folder about every 100 ms, at least once even when `ms` is 0. Only the first
// loopback link of each file is compared with `marker`: asked for "/verify?", a mail whose first
// link holds "/reset?" is passed over.
QString mailLink(const QString& tillFolder, const QString& marker, int ms) {
  const QDir folder(tillFolder + QStringLiteral("/Documents/Quorvel Mail"));
  static const QRegularExpression link(QStringLiteral("http://127\\.0\\.0\\.1:\\d+/\\S+"));
  QDeadlineTimer deadline(ms);
  do {
    // Descending names put the newest mail first as long as file names sort by time.
    const QStringList files = folder.entryList(QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString& name : files) {
      QFile file(folder.filePath(name));
      // A file that can't be opened now is tried again on the next pass.
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString found = link.match(QString::fromUtf8(file.readAll())).captured(0);
      if (found.contains(marker)) return found;
    }
    pause(100);
  } while (!deadline.hasExpired());
  return {};
}

// Sends a bare GET and collects the reply until the server closes the connection or 10 seconds
// pass.
int openLink(const QString& url) {
  const QUrl link(url);
  QTcpSocket socket;
  QByteArray reply;
  socket.connectToHost(link.host(), quint16(link.port()));
  if (!socket.waitForConnected(5000)) return 0;
  socket.write("GET " + link.path().toUtf8() + "?" + link.query().toUtf8() +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
  QDeadlineTimer deadline(10000);
  while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
    socket.waitForReadyRead(50);
    reply += socket.readAll();
  }
  reply += socket.readAll();
  // In "HTTP/1.1 200 OK" the status starts at index 9, giving 200; an empty or other reply gives
  // 0.
  return reply.startsWith("HTTP/1.") ? reply.mid(9, 3).toInt() : 0;
}

// Handles events at least once, even for 0 ms, and keeps polling without sleeping until the time
// is up.
void pause(int ms) {
  QDeadlineTimer deadline(ms);
  do QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  while (!deadline.hasExpired());
}

}  // namespace quorvel::e2e
