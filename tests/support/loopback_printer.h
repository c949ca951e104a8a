#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace quorvel::testing {

// A printer on 127.0.0.1 that records what each connection sends. `stall` stops reading;
// `closeAfterFirstRead` hangs up as soon as data arrives.
class LoopbackRecorder : public QObject {
 public:
  explicit LoopbackRecorder(bool stall = false, bool closeAfterFirstRead = false, quint16 port = 0) {
    listening = server.listen(QHostAddress::LocalHost, port);
    QObject::connect(&server, &QTcpServer::newConnection, this, [this, stall, closeAfterFirstRead] {
      while (QTcpSocket* peer = server.nextPendingConnection()) {
        ++connections;
        peers.push_back(peer);
        if (stall) {
          peer->setReadBufferSize(1);
          continue;
        }
        QObject::connect(peer, &QTcpSocket::readyRead, this, [this, peer, closeAfterFirstRead] {
          received += peer->readAll();
          if (closeAfterFirstRead) peer->abort();
        });
        QObject::connect(peer, &QTcpSocket::disconnected, this, [this] { ++hangUps; });
      }
    });
  }
  quint16 port() const { return server.serverPort(); }

  QTcpServer server;
  bool listening = false;
  int connections = 0;
  int hangUps = 0;
  QByteArray received;
  std::vector<QTcpSocket*> peers;
};

}  // namespace quorvel::testing
