#include "cloud_server.h"

#include "cloud_session.h"
#include "gated_ssl_socket.h"
#include "listener_hub.h"
#include "outgoing_frames.h"
#include "password_hasher.h"
#include "tls_acceptor.h"
#include "token_bucket.h"

#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/mail_links.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"

#include <QFile>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <chrono>

namespace quorvel::cloudserver {
namespace {

// Set on a TLS socket once a WebSocket serves it.
constexpr const char* kServedProperty = "quorvelServed";
// What a paused connection still takes from the network before TCP holds its sender back.
constexpr qint64 kPausedReadBytes = 16 * 1024;
// How long a connection closed for not signing in has to take the close before it is cut.
constexpr int kCloseGraceMs = 5'000;

// Pings one connection may send at once, and a second beyond: each costs the server a pong.
constexpr double kPingBurst = 10;
constexpr double kPingsPerSecond = 1;

void logLine(const QString& text) { ErrorReporter::deviceLog(QStringLiteral("quorvel-cloud: ") + text); }

qint64 steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Closes a connection the server will not serve, saying why. One that does not read never takes
// the close (its TLS socket would wait to send it without end): it is cut after a grace.
void closeForPolicy(const QPointer<QWebSocket>& socket, const QString& reason) {
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
  socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
  QTimer::singleShot(kCloseGraceMs, socket, [socket] {
    if (socket) socket->abort();
  });
}

// The method and target of a plain HTTP request that asks for no WebSocket upgrade.
std::optional<std::pair<QByteArray, QByteArray>> plainRequest(const QByteArray& head) {
  if (head.toLower().contains("\r\nupgrade:")) return std::nullopt;
  const qsizetype methodEnd = head.indexOf(' ');
  if (methodEnd <= 0) return std::nullopt;
  const qsizetype targetEnd = head.indexOf(' ', methodEnd + 1);
  if (targetEnd < 0) return std::nullopt;
  return std::pair(head.left(methodEnd), head.mid(methodEnd + 1, targetEnd - methodEnd - 1));
}

}  // namespace

CloudServer::CloudServer(std::shared_ptr<cloud::CloudBackend> backend, std::size_t maxMessageBytes,
                         ServerLimits limits, QObject* parent)
    : QObject(parent),
      backend_(std::move(backend)),
      listeners_(ListenerHub::create(backend_)),
      maxMessageBytes_(maxMessageBytes ? maxMessageBytes : kDefaultMaxMessageBytes),
      limits_(limits),
      hasher_(std::make_shared<PasswordHasher>(limits.hashWorkers, limits.maxWaitingHashes)),
      tls_(new TlsAcceptor(limits, this)),
      frames_(new OutgoingFrames(this)),
      webSockets_(new QWebSocketServer(QStringLiteral("quorvel-cloud"), QWebSocketServer::NonSecureMode, this)) {
  // TLS is done by the port itself; the WebSocket layer takes over decrypted connections.
  connect(tls_, &TlsAcceptor::encrypted, this, &CloudServer::onEncrypted);
  webSockets_->setHandshakeTimeout(limits_.handshakeTimeout);
  connect(webSockets_, &QWebSocketServer::newConnection, this, &CloudServer::onWebSocket);
}

CloudServer::~CloudServer() {
  // WebSockets first: each still uses the TLS socket under it.
  qDeleteAll(findChildren<QWebSocket*>(QString(), Qt::FindDirectChildrenOnly));
  delete webSockets_;
  delete tls_;
}

QSslConfiguration CloudServer::tlsFromFiles(const QString& certificateFile, const QString& keyFile) {
  const auto chain = QSslCertificate::fromPath(certificateFile, QSsl::Pem);
  if (chain.isEmpty())
    throw FormatException("No PEM certificate could be read from " + certificateFile.toStdString() + ".");
  QFile file(keyFile);
  if (!file.open(QIODevice::ReadOnly))
    throw FileSystemException("Couldn't read the TLS key file " + keyFile.toStdString() + ".");
  const QByteArray pem = file.readAll();
  QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
  if (key.isNull()) key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
  if (key.isNull()) throw FormatException("The TLS key file holds no unencrypted PEM RSA or EC key.");
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificateChain(chain);
  tls.setPrivateKey(key);
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // devices prove who they are with ID tokens
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  return tls;
}

bool CloudServer::listen(const QHostAddress& address, quint16 port, const QSslConfiguration& tls) {
  tls_->setTls(tls);
  return tls_->listen(address, port);
}

void CloudServer::readProxyHeadersFrom(std::vector<QHostAddress> balancers) {
  tls_->setProxyPeers(std::move(balancers));
}

int CloudServer::openConnections() const { return tls_->openConnections(); }

int CloudServer::unprovenConnections() const { return tls_->unprovenConnections(); }

int CloudServer::pausedConnections() const {
  const auto sockets = findChildren<GatedSslSocket*>();
  return int(std::count_if(sockets.begin(), sockets.end(), [](const GatedSslSocket* socket) { return socket->readingPaused(); }));
}

quint16 CloudServer::port() const { return tls_->serverPort(); }
QString CloudServer::errorString() const { return tls_->errorString(); }

void CloudServer::onEncrypted(QSslSocket* socket) {
  // Until its head is read, the connection may be a health check or a WebSocket upgrade; the
  // acceptor closes it if the head does not come in time.
  connect(socket, &QIODevice::readyRead, this, [this, socket] { onHeadBytes(socket); });
  if (socket->bytesAvailable() > 0) onHeadBytes(socket);
}

void CloudServer::onHeadBytes(QSslSocket* socket) {
  const QByteArray seen = socket->peek(kMaxRequestHead + 1);
  const qsizetype headEnd = seen.indexOf("\r\n\r\n");
  if (headEnd < 0) {
    if (seen.size() > kMaxRequestHead) socket->abort();
    return;
  }
  tls_->handshakeDone(socket);
  disconnect(socket, &QIODevice::readyRead, this, nullptr);
  const QByteArray head = seen.left(headEnd + 2);
  if (const auto request = plainRequest(head)) {
    if (cloud::isMailLinkTarget(request->second)) {
      answerMailLink(socket);
    } else if (request->first == "GET" && request->second == "/health") {
      answerHealth(socket);
    } else {
      socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->disconnectFromHost();
    }
    return;
  }
  // Served, the socket goes with its WebSocket; one whose upgrade fails or times out is closed by
  // the WebSocket layer and deleted here.
  disconnect(socket, &QAbstractSocket::disconnected, socket, nullptr);
  connect(socket, &QAbstractSocket::disconnected, socket, [socket] {
    if (!socket->property(kServedProperty).toBool()) socket->deleteLater();
  });
  const std::pair<QString, quint16> peer{socket->peerAddress().toString(), socket->peerPort()};
  upgrading_[peer] = socket;
  connect(socket, &QObject::destroyed, this, [this, peer] {
    if (const auto found = upgrading_.find(peer); found != upgrading_.end() && !found->second) upgrading_.erase(found);
  });
  webSockets_->handleConnection(socket);
}

void CloudServer::answerHealth(QTcpSocket* socket) {
  socket->readAll();
  bool databaseAnswers = true;
  try {
    // One read through the storage proves the database answers.
    backend_->documents()->adminRead(cloud::ResourcePath::parse("quorvelHealth/probe"));
  } catch (const std::exception& error) {
    databaseAnswers = false;
    logLine(QStringLiteral("health check: the database does not answer: %1").arg(QString::fromUtf8(error.what())));
  }
  const QByteArray body = databaseAnswers ? QByteArrayLiteral("{\"status\":\"ok\",\"protocol\":") +
                                                QByteArray::number(kProtocolVersion) + "}"
                                          : QByteArrayLiteral("{\"status\":\"database unavailable\"}");
  socket->write((databaseAnswers ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 503 Service Unavailable\r\n") +
                QByteArrayLiteral("Content-Type: application/json\r\nContent-Length: ") + QByteArray::number(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body);
  socket->disconnectFromHost();
}

void CloudServer::answerMailLink(QTcpSocket* socket) {
  // The links of the account mails this server sends: the request may still be arriving (a
  // reset form's body), so it is read until it is whole.
  auto received = std::make_shared<QByteArray>();
  const std::weak_ptr<cloud::AccountStore> accounts = backend_->accounts();
  const auto answer = [socket, received, accounts] {
    *received += socket->readAll();
    const auto response = cloud::answerMailLinkRequest(accounts.lock(), *received);
    if (!response) return;
    QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
    socket->write(*response);
    socket->disconnectFromHost();
  };
  connect(socket, &QIODevice::readyRead, socket, answer);
  QTimer::singleShot(limits_.handshakeTimeout, socket, [socket] { socket->abort(); });  // a body that never comes
  answer();
}

void CloudServer::onWebSocket() {
  while (QWebSocket* socket = webSockets_->nextPendingConnection()) serve(socket);
}

void CloudServer::serve(QWebSocket* socket) {
  socket->setParent(this);
  // The address the connection counts as: behind a balancer, the client it named.
  QString address = socket->peerAddress().toString();
  QPointer<QSslSocket> tlsUnder;
  // The WebSocket neither owns nor deletes the TLS socket under it: it goes right after it.
  if (const auto found = upgrading_.find({socket->peerAddress().toString(), socket->peerPort()});
      found != upgrading_.end()) {
    if (QPointer<QSslSocket> under = found->second) {
      tlsUnder = under;
      address = TlsAcceptor::addressOf(under);
      under->setProperty(kServedProperty, true);
      connect(socket, &QObject::destroyed, [under] { delete under.data(); });
    }
    upgrading_.erase(found);
  }
  socket->setMaxAllowedIncomingMessageSize(maxMessageBytes_);
  socket->setMaxAllowedIncomingFrameSize(maxMessageBytes_);
  ++connections_;
  QPointer<QWebSocket> guarded = socket;
  // A device that does not read what it is sent must not make this server hold it without end:
  // over the bound the connection is closed (the device dials again and listens again).
  const std::size_t queueLimit = limits_.maxQueuedBytes;
  // What waits is what the WebSocket has not handed to TLS yet and what TLS has encrypted but the
  // device has not taken: the first empties at every turn of the event loop, the second only as
  // the device reads.
  const auto waiting = [guarded, tlsUnder]() -> std::size_t {
    return static_cast<std::size_t>(guarded->bytesToWrite()) +
           (tlsUnder ? static_cast<std::size_t>(tlsUnder->encryptedBytesToWrite()) : 0);
  };
  // Past a smaller mark its requests are not read until it has taken half of what waits: a device
  // that asks and never reads the answers makes no more of them, and TCP holds its sending back.
  const QPointer<GatedSslSocket> gated = qobject_cast<GatedSslSocket*>(tlsUnder.data());
  const std::size_t pauseAt = std::min(limits_.pauseReadingAtBytes, queueLimit);
  const auto pauseOrResume = [guarded, gated, waiting, pauseAt] {
    if (!guarded || !gated) return;
    if (!gated->readingPaused()) {
      if (waiting() > pauseAt) gated->pauseReading(kPausedReadBytes);
    } else if (waiting() <= pauseAt / 2) {
      gated->resumeReading();
    }
  };
  if (gated) {
    // What waits goes as the device reads: each time some has gone, reading may go on.
    const auto drained = [gated, pauseOrResume] {
      if (gated && gated->readingPaused()) pauseOrResume();
    };
    connect(gated, &QSslSocket::encryptedBytesWritten, socket, drained);
    connect(gated, &QIODevice::bytesWritten, socket, drained);
  }
  // Over the bound the connection is closed; under it, reading pauses or resumes. False once
  // closed.
  const auto withinBound = [guarded, waiting, pauseOrResume, queueLimit, address](std::size_t adding) {
    if (waiting() + adding > queueLimit) {
      logLine(QStringLiteral("closed a connection from %1 that does not read what it is sent").arg(address));
      guarded->abort();
      return false;
    }
    pauseOrResume();
    return true;
  };
  // The WebSocket layer answers pings itself, with pongs written behind its reading: what it
  // read is weighed once it has, like any answer, so pings sent without reading the pongs pause
  // the connection too, and pings past an allowance close it. Queued, and connected after the
  // WebSocket's own reading, so it runs after that reading however the WebSocket is told.
  if (gated) {
    auto pings = std::make_shared<std::pair<TokenBucket, qint64>>(TokenBucket(kPingBurst, kPingsPerSecond), 0);
    connect(
        gated, &QIODevice::readyRead, socket,
        [guarded, gated, withinBound, pings, address] {
          if (!guarded || !gated || guarded->state() != QAbstractSocket::ConnectedState || !withinBound(0)) return;
          const qint64 pongs = gated->pongsWritten() - std::exchange(pings->second, gated->pongsWritten());
          if (pongs > 0 && !pings->first.take(steadyMs(), double(pongs))) {
            logLine(QStringLiteral("closed a connection from %1 that sends too many pings").arg(address));
            closeForPolicy(guarded, QStringLiteral("Too many pings."));
          }
        },
        Qt::QueuedConnection);
  }
  const QPointer<OutgoingFrames> frames = frames_;
  const auto deliverText = [guarded, tlsUnder, frames, withinBound, pauseOrResume](const std::string& message) {
    if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
    if (!withinBound(message.size())) return;
    if (tlsUnder && frames)
      frames->send(tlsUnder, message);
    else
      guarded->sendTextMessage(QString::fromStdString(message));
    pauseOrResume();
  };
  const auto deliver = [deliverText](const Json& message) { deliverText(message.dump()); };
  CloudSession::Options options;
  options.source = address.toStdString();
  options.maxListeners = limits_.maxListeners;
  options.hasher = hasher_;
  options.listeners = listeners_;
  options.sendText = deliverText;
  // Proven, the connection no longer counts against what its address may hold before signing in.
  options.proven = [tls = QPointer<TlsAcceptor>(tls_), tlsUnder] {
    if (tls && tlsUnder) tls->proven(tlsUnder);
  };
  auto session = CloudSession::create(backend_, deliver, std::move(options));
  const std::size_t limit = maxMessageBytes_;
  connect(socket, &QWebSocket::textMessageReceived, socket, [session, limit, deliver](const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    session->respond(std::string_view(utf8.constData(), utf8.size()), limit, deliver);
  });
  connect(socket, &QWebSocket::binaryMessageReceived, socket, [deliver](const QByteArray&) {
    deliver(errorAnswer(std::nullopt, "invalid-argument", "This cloud reads only text messages."));
  });
  // A connection that never proves an account is not kept: it holds a file and memory.
  const std::weak_ptr<CloudSession> weak = session;
  QTimer::singleShot(limits_.signInTimeout, socket, [guarded, weak] {
    const auto alive = weak.lock();
    if (!guarded || !alive || alive->provenCaller()) return;
    closeForPolicy(guarded, QStringLiteral("Sign in first."));
  });
  // The session (and its listeners) ends with the connection: the lambdas holding it go with
  // the socket.
  connect(socket, &QWebSocket::disconnected, this, [this, socket, weak] {
    if (const auto ended = weak.lock()) ended->end();
    --connections_;
    socket->deleteLater();
  });
}

}  // namespace quorvel::cloudserver
