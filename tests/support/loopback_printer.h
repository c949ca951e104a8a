#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace quorvel::testing {

// A printer on 127.0.0.1 that records what each connection sends. `stall` stops reading;
// `closeAfterFirstRead` hangs up as soon as data arrives.
class LoopbackRecorder : public QObject {
 public:
  explicit LoopbackRecorder(bool stall = false, bool closeAfterFirstRead = false, quint16 port = 0)
      : stall_(stall), closeAfterFirstRead_(closeAfterFirstRead) {
    listening = server.listen(QHostAddress::LocalHost, port);
    port_ = server.serverPort();
    QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* peer = server.nextPendingConnection()) {
        ++connections;
        peers.push_back(peer);
        if (stall_) {
          peer->setReadBufferSize(1);
          continue;
        }
        const qsizetype job = jobs.size();
        jobs.append(QByteArray());
        QObject::connect(peer, &QTcpSocket::readyRead, this, [this, peer, job] {
          const QByteArray bytes = peer->readAll();
          received += bytes;
          jobs[job] += bytes;
          if (closeAfterFirstRead_) peer->abort();
        });
        QObject::connect(peer, &QTcpSocket::disconnected, this, [this] { ++hangUps; });
      }
    });
  }
  quint16 port() const { return port_; }

  // Switched off: open connections are cut and nothing answers on the port.
  void goAway() {
    server.close();
    for (QTcpSocket* peer : peers) peer->abort();
    listening = false;
  }
  // Switched on again on the same port.
  bool comeBack() {
    listening = server.listen(QHostAddress::LocalHost, port_);
    return listening;
  }
  // The connections that sent something: one a print job.
  QList<QByteArray> printedJobs() const {
    QList<QByteArray> printed;
    for (const QByteArray& job : jobs)
      if (!job.isEmpty()) printed << job;
    return printed;
  }

  QTcpServer server;
  bool listening = false;
  int connections = 0;
  int hangUps = 0;
  QByteArray received;
  // What each connection sent, in the order they came.
  QList<QByteArray> jobs;
  std::vector<QTcpSocket*> peers;

 private:
  bool stall_;
  bool closeAfterFirstRead_;
  quint16 port_ = 0;
};

}  // namespace quorvel::testing
