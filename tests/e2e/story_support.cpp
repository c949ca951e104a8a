#include "story_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

namespace quorvel::e2e {

QString mailLink(const QString& tillFolder, const QString& marker, int ms) {
  const QDir folder(tillFolder + QStringLiteral("/Documents/Quorvel Mail"));
  static const QRegularExpression link(QStringLiteral("http://127\\.0\\.0\\.1:\\d+/\\S+"));
  QDeadlineTimer deadline(ms);
  do {
    const QStringList files = folder.entryList(QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString& name : files) {
      QFile file(folder.filePath(name));
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString found = link.match(QString::fromUtf8(file.readAll())).captured(0);
      if (found.contains(marker)) return found;
    }
    pause(100);
  } while (!deadline.hasExpired());
  return {};
}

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
  return reply.startsWith("HTTP/1.") ? reply.mid(9, 3).toInt() : 0;
}

void pause(int ms) {
  QDeadlineTimer deadline(ms);
  do QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  while (!deadline.hasExpired());
}

}  // namespace quorvel::e2e
