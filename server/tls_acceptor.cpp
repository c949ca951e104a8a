#include "tls_acceptor.h"

#include "gated_ssl_socket.h"
#include "proxy_header_reader.h"

#include "core/reporting/error_reporter.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace quorvel::cloudserver {
namespace {

// The child of each accepted socket that keeps its place in the counts.
constexpr const char* kTracker = "quorvelConnectionCount";
// Set on the tracker while the socket is in its handshake or request head.
constexpr const char* kInHandshake = "quorvelInHandshake";
// Set on the tracker until the socket's device proves an account.
constexpr const char* kUnproven = "quorvelUnproven";
// The address the connection is counted under: the client a trusted balancer named, else the
// peer (and a closed socket no longer knows its peer).
constexpr const char* kCountedAddress = "quorvelCountedAddress";

QObject* trackerOf(QSslSocket* socket) {
  return socket->findChild<QObject*>(QLatin1String(kTracker), Qt::FindDirectChildrenOnly);
}
void logLine(const QString& text) { ErrorReporter::deviceLog(QStringLiteral("quorvel-cloud: ") + text); }

// How long accepting pauses after a failed accept.
constexpr int kAcceptPauseMs = 200;

}  // namespace

TlsAcceptor::TlsAcceptor(const ServerLimits& limits, QObject* parent)
    : QTcpServer(parent), limits_(limits), cap_(connectionCap(limits)), unprovenCap_(unprovenCap(limits)) {
  clock_.start();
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
  if (!proxyPeers_.empty()) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
      ::close(static_cast<int>(descriptor));
      return;
    }
    const QHostAddress address(reinterpret_cast<const sockaddr*>(&peer));
    if (isProxyPeer(address)) {
      if (open_ >= cap_ || unproven_ >= unprovenCap_) {
        ::close(static_cast<int>(descriptor));
        return;
      }
      readProxyHeader(descriptor, address.toString());
      return;
    }
  }
  startTls(descriptor, std::nullopt, limits_.handshakeTimeout);
}

bool TlsAcceptor::isProxyPeer(const QHostAddress& peer) const {
  return std::any_of(proxyPeers_.begin(), proxyPeers_.end(), [&](const QHostAddress& trusted) {
    return trusted.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4);
  });
}

void TlsAcceptor::readProxyHeader(qintptr descriptor, const QString& peer) {
  // The header comes first on the balancer's connection, so its wait is part of the handshake's
  // time. It is not held to the balancer's share of handshakes, which would turn away a burst of
  // tills dialling through it at once (after a failover): the share applies to the client it
  // names, once named.
  ++open_;
  QElapsedTimer waited;
  waited.start();
  const auto timeout = limits_.handshakeTimeout;
  new ProxyHeaderReader(
      descriptor, timeout,
      [this, waited, timeout](qintptr handed, const ProxyHeader& header) {
        --open_;
        std::optional<QString> source;
        if (header.kind == ProxyHeader::Kind::source) source = header.source.toString();
        const auto timeLeft =
            std::max(timeout - std::chrono::milliseconds(waited.elapsed()), std::chrono::milliseconds(1));
        startTls(handed, source, timeLeft);
      },
      [this, peer](const QString& why) {
        --open_;
        logLine(QStringLiteral("closed a connection from %1 that %2").arg(peer, why));
      },
      this);
}

void TlsAcceptor::startTls(qintptr descriptor, const std::optional<QString>& source,
                           std::chrono::milliseconds timeLeft) {
  // Its reading can be paused once it is served (CloudServer::serve).
  auto* socket = new GatedSslSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    ::close(static_cast<int>(descriptor));
    return;
  }
  const QString address = source.value_or(socket->peerAddress().toString());
  if (!admit(address)) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  socket->setProperty(kCountedAddress, address);
  ++open_;
  // The count goes with a child of the socket: a WebSocket layer that takes the socket over cuts
  // every connection of the socket's own signals, its destroyed among them.
  auto* tracker = new QObject(socket);
  tracker->setObjectName(QLatin1String(kTracker));
  tracker->setProperty(kInHandshake, true);
  tracker->setProperty(kUnproven, true);
  connect(tracker, &QObject::destroyed, this, [this, address](QObject* gone) {
    --open_;
    const bool unproven = gone->property(kUnproven).toBool();
    if (unproven) --unproven_;
    const auto counts = addresses_.find(address);
    if (counts == addresses_.end()) return;
    if (gone->property(kInHandshake).toBool()) --counts->second.handshakes;
    if (unproven) --counts->second.unproven;
    forgetIfIdle(address);
  });
  connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
  // A handshake that fails, or a peer that goes, ends in the unconnected state.
  connect(socket, &QAbstractSocket::errorOccurred, socket, [socket] {
    if (socket->state() != QAbstractSocket::ConnectedState) socket->deleteLater();
  });
  connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
  connect(socket, &QSslSocket::encrypted, this, [this, socket] { Q_EMIT encrypted(socket); });
  QTimer::singleShot(timeLeft, socket, [socket, tracker] {
    if (tracker->property(kInHandshake).toBool()) socket->abort();
  });
  // An answer or snapshot larger than one TLS record leaves in several writes; with Nagle's
  // algorithm the last one would wait for the device's acknowledgement of the others, which a
  // delayed ACK holds back for tens of milliseconds.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  socket->setSslConfiguration(tls_);
  socket->startServerEncryption();
}

QString TlsAcceptor::addressOf(const QSslSocket* socket) {
  const QVariant counted = socket->property(kCountedAddress);
  return counted.isValid() ? counted.toString() : socket->peerAddress().toString();
}

void TlsAcceptor::handshakeDone(QSslSocket* socket) {
  QObject* tracker = trackerOf(socket);
  if (!tracker || !tracker->property(kInHandshake).toBool()) return;
  tracker->setProperty(kInHandshake, false);
  // From here the socket is its receiver's (a WebSocket may own it): nothing here deletes it.
  disconnect(socket, &QAbstractSocket::errorOccurred, socket, nullptr);
  if (const auto counts = addresses_.find(socket->property(kCountedAddress).toString()); counts != addresses_.end())
    --counts->second.handshakes;
}

void TlsAcceptor::proven(QSslSocket* socket) {
  QObject* tracker = trackerOf(socket);
  if (!tracker || !tracker->property(kUnproven).toBool()) return;
  tracker->setProperty(kUnproven, false);
  --unproven_;
  const QString address = socket->property(kCountedAddress).toString();
  const auto counts = addresses_.find(address);
  if (counts == addresses_.end()) return;
  --counts->second.unproven;
  forgetIfIdle(address);
}

int TlsAcceptor::unprovenConnections(const QString& address) const {
  const auto found = addresses_.find(address);
  return found == addresses_.end() ? 0 : found->second.unproven;
}

bool TlsAcceptor::admit(const QString& address) {
  if (open_ >= cap_ || unproven_ >= unprovenCap_) return false;
  const double most = std::max(limits_.maxUnprovenPerAddress, 1);
  AddressCounts& counts =
      addresses_.try_emplace(address, AddressCounts{0, 0, TokenBucket(most, limits_.maxHandshakesPerAddress)})
          .first->second;
  bool admitted = counts.unproven < limits_.maxUnprovenPerAddress;
  if (admitted && counts.handshakes >= limits_.maxHandshakesPerAddress) admitted = counts.spare.take(clock_.elapsed());
  if (!admitted) {
    forgetIfIdle(address);
    return false;
  }
  ++counts.handshakes;
  ++counts.unproven;
  ++unproven_;
  return true;
}

void TlsAcceptor::forgetIfIdle(const QString& address) {
  const auto found = addresses_.find(address);
  if (found != addresses_.end() && found->second.handshakes <= 0 && found->second.unproven <= 0)
    addresses_.erase(found);
}

}  // namespace quorvel::cloudserver
