#pragma once

// quorvel-cloud's network side: one TLS port that serves the engine to devices over WebSockets
// (one CloudSession per connection) and answers "GET /health" with plain HTTP, so a load balancer
// or systemd watchdog can ask whether the server and its database answer, and the pages behind
// the links of the account mails it sends. Its limits (ServerLimits) keep any one client from
// stopping it serving the others.

#include "server_limits.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QSslSocket;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace quorvel::cloud {
class CloudBackend;
}

namespace quorvel::cloudserver {

class ListenerHub;
class OutgoingFrames;
class PasswordHasher;
class TlsAcceptor;

class CloudServer : public QObject {
  Q_OBJECT

 public:
  CloudServer(std::shared_ptr<cloud::CloudBackend> backend, std::size_t maxMessageBytes, ServerLimits limits = {},
              QObject* parent = nullptr);
  ~CloudServer() override;

  // Reads a PEM certificate chain and its private key (RSA or EC). FileSystemException or
  // FormatException when they cannot be read.
  static QSslConfiguration tlsFromFiles(const QString& certificateFile, const QString& keyFile);

  // Balancers whose connections begin with a PROXY header naming the client they pass on, whose
  // address then stands for the connection's; none by default. Set before listen().
  void readProxyHeadersFrom(std::vector<QHostAddress> balancers);
  // False (with errorString()) when the address cannot be bound.
  bool listen(const QHostAddress& address, quint16 port, const QSslConfiguration& tls);
  quint16 port() const;
  QString errorString() const;
  // WebSocket connections being served.
  int connectionCount() const { return connections_; }
  // Every accepted connection still open, in its handshake or served.
  int openConnections() const;
  // Open connections that have not proven an account (in their handshake, a plain HTTP request,
  // a WebSocket not signed in).
  int unprovenConnections() const;
  // Served connections whose requests are not read for now: what waits to go to them is over
  // ServerLimits::pauseReadingAtBytes.
  int pausedConnections() const;

  // A request head larger than this is not a request this server answers.
  static constexpr qsizetype kMaxRequestHead = 8 * 1024;

 private:
  void onEncrypted(QSslSocket* socket);
  void onHeadBytes(QSslSocket* socket);
  void answerHealth(QTcpSocket* socket);
  void answerMailLink(QTcpSocket* socket);
  void onWebSocket();
  void serve(QWebSocket* socket);

  std::shared_ptr<cloud::CloudBackend> backend_;
  // Every connection's listeners, so each snapshot is made once for all of them.
  std::shared_ptr<ListenerHub> listeners_;
  std::size_t maxMessageBytes_;
  ServerLimits limits_;
  std::shared_ptr<PasswordHasher> hasher_;
  TlsAcceptor* tls_ = nullptr;
  OutgoingFrames* frames_ = nullptr;
  QWebSocketServer* webSockets_ = nullptr;
  // TLS sockets handed to the WebSocket layer, by peer address and port, until the WebSocket made
  // of each takes it over: the WebSocket does not delete the socket under it.
  std::map<std::pair<QString, quint16>, QPointer<QSslSocket>> upgrading_;
  int connections_ = 0;
};

}  // namespace quorvel::cloudserver
