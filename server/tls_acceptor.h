#pragma once

// quorvel-cloud's listening port: accepts TCP connections and takes each through its TLS
// handshake without ever waiting on one, so a client that connects and stays silent, trickles,
// or drops mid-handshake costs one socket until its time-out and never stops the port
// accepting others. Over the connection cap, or past the handshakes one address may have at
// once, a new connection is closed at once. A failed accept (out of files) pauses accepting
// briefly instead of spinning.
// A connection from a trusted balancer begins with a PROXY header naming the client it passes
// on; that client's address is then the connection's address, for the limits and for
// sign-in. Such a connection without a sound header is closed.

#include "server_limits.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

class QSslSocket;

namespace quorvel::cloudserver {

class TlsAcceptor : public QTcpServer {
  Q_OBJECT

 public:
  TlsAcceptor(const ServerLimits& limits, QObject* parent = nullptr);
  ~TlsAcceptor() override;

  void setTls(const QSslConfiguration& tls) { tls_ = tls; }
  // Peers whose connections begin with a PROXY header; none by default.
  void setProxyPeers(std::vector<QHostAddress> peers) { proxyPeers_ = std::move(peers); }
  // The address the connection counts as: the client a balancer's header named, else its peer.
  static QString addressOf(const QSslSocket* socket);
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
  bool isProxyPeer(const QHostAddress& peer) const;
  void readProxyHeader(qintptr descriptor, const QString& peer);
  // Takes the connection through its TLS handshake and request head within `timeLeft`, counted
  // against `source` when a balancer named one, else against its peer.
  void startTls(qintptr descriptor, const std::optional<QString>& source, std::chrono::milliseconds timeLeft);

  ServerLimits limits_;
  int cap_;
  QSslConfiguration tls_;
  std::vector<QHostAddress> proxyPeers_;
  int open_ = 0;
  std::map<QString, int> handshakes_;  // by peer address
};

}  // namespace quorvel::cloudserver
