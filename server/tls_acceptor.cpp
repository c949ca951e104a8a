#include "tls_acceptor.h"

#include <QSslSocket>
#include <QTimer>

#include <unistd.h>

namespace quorvel::cloudserver {
namespace {

// The child of each accepted socket that keeps its place in the counts.
constexpr const char* kTracker = "quorvelConnectionCount";
// Set on the tracker while the socket is in its handshake or request head.
constexpr const char* kInHandshake = "quorvelInHandshake";
// The peer's address as counted (a closed socket no longer knows it).
constexpr const char* kCountedAddress = "quorvelCountedAddress";

QObject* trackerOf(QSslSocket* socket) {
  return socket->findChild<QObject*>(QLatin1String(kTracker), Qt::FindDirectChildrenOnly);
}
// How long accepting pauses after a failed accept.
constexpr int kAcceptPauseMs = 200;

}  // namespace

TlsAcceptor::TlsAcceptor(const ServerLimits& limits, QObject* parent)
    : QTcpServer(parent), limits_(limits), cap_(connectionCap(limits)) {
  // Qt stops accepting after an accept fails for want of files; it starts again once some have
  // had time to close, rather than never (or at once, over and over).
  connect(this, &QTcpServer::acceptError, this, [this] {
    pauseAccepting();
    QTimer::singleShot(kAcceptPauseMs, this, [this] { resumeAccepting(); });
  });
}

// Its sockets go first, while the counts they update on going are still here.
TlsAcceptor::~TlsAcceptor() { qDeleteAll(findChildren<QSslSocket*>(QString(), Qt::FindDirectChildrenOnly)); }

void TlsAcceptor::incomingConnection(qintptr descriptor) {
  auto* socket = new QSslSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    ::close(static_cast<int>(descriptor));
    return;
  }
  const QString address = socket->peerAddress().toString();
  const auto busy = handshakes_.find(address);
  if (open_ >= cap_ || (busy != handshakes_.end() && busy->second >= limits_.maxHandshakesPerAddress)) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  ++handshakes_[address];
  socket->setProperty(kCountedAddress, address);
  ++open_;
  // The count goes with a child of the socket: a WebSocket layer that takes the socket over cuts
  // every connection of the socket's own signals, its destroyed among them.
  auto* tracker = new QObject(socket);
  tracker->setObjectName(QLatin1String(kTracker));
  tracker->setProperty(kInHandshake, true);
  connect(tracker, &QObject::destroyed, this, [this, address](QObject* gone) {
    --open_;
    if (gone->property(kInHandshake).toBool()) {
      if (--handshakes_[address] <= 0) handshakes_.erase(address);
    }
  });
  connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
  // A handshake that fails, or a peer that goes, ends in the unconnected state.
  connect(socket, &QAbstractSocket::errorOccurred, socket, [socket] {
    if (socket->state() != QAbstractSocket::ConnectedState) socket->deleteLater();
  });
  connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
  connect(socket, &QSslSocket::encrypted, this, [this, socket] { Q_EMIT encrypted(socket); });
  QTimer::singleShot(limits_.handshakeTimeout, socket, [socket, tracker] {
    if (tracker->property(kInHandshake).toBool()) socket->abort();
  });
  socket->setSslConfiguration(tls_);
  socket->startServerEncryption();
}

void TlsAcceptor::handshakeDone(QSslSocket* socket) {
  QObject* tracker = trackerOf(socket);
  if (!tracker || !tracker->property(kInHandshake).toBool()) return;
  tracker->setProperty(kInHandshake, false);
  // From here the socket is its receiver's (a WebSocket may own it): nothing here deletes it.
  disconnect(socket, &QAbstractSocket::errorOccurred, socket, nullptr);
  const QString address = socket->property(kCountedAddress).toString();
  if (--handshakes_[address] <= 0) handshakes_.erase(address);
}

}  // namespace quorvel::cloudserver
