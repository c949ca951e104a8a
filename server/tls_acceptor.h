#pragma once

// quorvel-cloud's listening port: accepts TCP connections and takes each through its TLS
// handshake without ever waiting on one, so a client that connects and stays silent, trickles,
// or drops mid-handshake costs one socket until its time-out and never stops the port
// accepting others. Over the connection cap, past the connections one address (or all) may hold
// before proving an account, or past the handshakes one address may have at once and has none
// saved to spend, a new connection is closed at once. A failed accept (out of files) pauses
// accepting briefly instead of spinning.
// A connection from a trusted balancer begins with a PROXY header naming the client it passes
// on; that client's address is then the connection's address, for the limits and for
// sign-in. Such a connection without a sound header is closed.

#include "server_limits.h"
#include "token_bucket.h"

#include <QElapsedTimer>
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
  // The socket's device proved an account: it no longer counts against its address's
  // connections that have not.
  void proven(QSslSocket* socket);
  // Open connections that have not proven an account, from every address and from `address`.
  int unprovenConnections() const { return unproven_; }
  int unprovenConnections(const QString& address) const;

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

  struct AddressCounts {
    int handshakes = 0;
    int unproven = 0;
    // Handshakes it may start past maxHandshakesPerAddress at once.
    TokenBucket spare;
  };
  // Whether `address` may open one more connection now; if so it is counted.
  bool admit(const QString& address);
  // Forgets an address with nothing open (its saved handshakes fill up again meanwhile anyway).
  void forgetIfIdle(const QString& address);

  ServerLimits limits_;
  int cap_;
  int unprovenCap_;
  QSslConfiguration tls_;
  std::vector<QHostAddress> proxyPeers_;
  int open_ = 0;
  int unproven_ = 0;
  std::map<QString, AddressCounts> addresses_;
  QElapsedTimer clock_;
};

}  // namespace quorvel::cloudserver
