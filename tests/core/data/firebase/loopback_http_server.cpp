/*
 * Gathers the bytes of each loopback connection until a whole request is there, records it and
 * sends the next scripted answer, or a 500 when the script is empty. Unfinished input waits in a
 * property of its own socket, so connections do not mix. All of it runs from Qt signals and needs
 * a running event loop.
 */
#include "loopback_http_server.h"

#include <QHostAddress>

namespace quorvel::testing {

LoopbackHttpServer::LoopbackHttpServer() {
  // No port is given, so the system picks a free one, which port() then reports.
  server_.listen(QHostAddress::LocalHost);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(&server_);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
    }
  });
}

QByteArray LoopbackHttpServer::baseAddress() const {
  return "http://127.0.0.1:" + QByteArray::number(port()) + "/functions/";
}

void LoopbackHttpServer::serve(QTcpSocket* socket) {
  QByteArray buffered = socket->property("buffered").toByteArray() + socket->readAll();
  socket->setProperty("buffered", buffered);
  const qsizetype headerEnd = buffered.indexOf("\r\n\r\n");
  if (headerEnd < 0) return;
  Request request;
  const QList<QByteArray> lines = buffered.left(headerEnd).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request.method = first.value(0);
  request.path = first.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
  }
  const qsizetype length = request.headers.value("content-length", "0").toLongLong();
  // The 4 is the blank line's "\r\n\r\n". With headerEnd at 50 and a 10-byte body, nothing happens
  // until 64 bytes have arrived.
  if (buffered.size() < headerEnd + 4 + length) return;
  request.body = buffered.mid(headerEnd + 4, length);
  socket->setProperty("buffered", QByteArray());
  requests_.push_back(request);

  Answer answer = script_.empty() ? Answer{500, R"({"error":{"message":"no answer scripted"}})"} : script_.front();
  if (!script_.empty()) script_.pop_front();
  // The request is already recorded and the answer used up, so a test can still inspect a call
  // that gets no reply.
  if (answer.hang) return;
  QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
  reply += "Content-Type: " + answer.contentType + "\r\n";
  reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
  reply += "Connection: close\r\n\r\n" + answer.body;
  socket->write(reply);
  socket->disconnectFromHost();
}

}  // namespace quorvel::testing
