#pragma once

// quorvel-cloud's listening port: accepts TCP connections and takes each through its TLS
// handshake without ever waiting on one, so a client that connects and stays silent, trickles,
// or drops mid-handshake costs one socket until its time-out and never stops the port
// accepting others. Over the connection cap, or past the handshakes one address may have at
// once, a new connection is closed at once. A failed accept (out of files) pauses accepting
// briefly instead of spinning.

#include "server_limits.h"

#include <QSslConfiguration>
#include <QTcpServer>

#include <map>

class QSslSocket;

namespace quorvel::cloudserver {

class TlsAcceptor : public QTcpServer {
  Q_OBJECT

 public:
  TlsAcceptor(const ServerLimits& limits, QObject* parent = nullptr);
  ~TlsAcceptor() override;

  void setTls(const QSslConfiguration& tls) { tls_ = tls; }
  // Accepted sockets still open, in their handshake or served.
  int openConnections() const { return open_; }
  // The socket has finished its head: it no longer counts against its address's handshakes.
  void handshakeDone(QSslSocket* socket);

 Q_SIGNALS:
  // A socket whose TLS handshake is done; it is the receiver's, and closes by its own time-out
  // if its head does not come.
  void encrypted(QSslSocket* socket);

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  void track(QSslSocket* socket);

  ServerLimits limits_;
  int cap_;
  QSslConfiguration tls_;
  int open_ = 0;
  std::map<QString, int> handshakes_;  // by peer address
};

}  // namespace quorvel::cloudserver
