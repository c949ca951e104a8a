#pragma once

// quorvel-cloud's network side: one TLS port that serves the engine to devices over WebSockets
// (one CloudSession per connection) and answers "GET /health" with plain HTTP, so a load balancer
// or systemd watchdog can ask whether the server and its database answer, and the pages behind
// the links of the account mails it sends.

#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>

#include <cstddef>
#include <memory>

class QSslServer;
class QSslSocket;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace quorvel::cloud {
class CloudBackend;
}

namespace quorvel::cloudserver {

class ListenerHub;

class CloudServer : public QObject {
  Q_OBJECT

 public:
  CloudServer(std::shared_ptr<cloud::CloudBackend> backend, std::size_t maxMessageBytes, QObject* parent = nullptr);
  ~CloudServer() override;

  // Reads a PEM certificate chain and its private key (RSA or EC). FileSystemException or
  // FormatException when they cannot be read.
  static QSslConfiguration tlsFromFiles(const QString& certificateFile, const QString& keyFile);

  // False (with errorString()) when the address cannot be bound.
  bool listen(const QHostAddress& address, quint16 port, const QSslConfiguration& tls);
  quint16 port() const;
  QString errorString() const;
  int connectionCount() const { return connections_; }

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
  QSslServer* tls_ = nullptr;
  QWebSocketServer* webSockets_ = nullptr;
  int connections_ = 0;
};

}  // namespace quorvel::cloudserver
