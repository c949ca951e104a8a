#include "proxy_header_reader.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quorvel::cloudserver {

ProxyHeaderReader::ProxyHeaderReader(qintptr descriptor, std::chrono::milliseconds timeout, Read read, Failed failed,
                                     QObject* parent)
    : QObject(parent),
      descriptor_(descriptor),
      notifier_(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      read_(std::move(read)),
      failed_(std::move(failed)) {
  connect(notifier_, &QSocketNotifier::activated, this, &ProxyHeaderReader::onReadable);
  QTimer::singleShot(timeout, this, [this] { fail(QStringLiteral("sent no whole PROXY header in time")); });
}

ProxyHeaderReader::~ProxyHeaderReader() {
  if (descriptor_ >= 0) {
    notifier_->setEnabled(false);
    ::close(static_cast<int>(descriptor_));
  }
}

void ProxyHeaderReader::stop() {
  done_ = true;
  // Off before the descriptor is closed or handed to a socket that watches it itself.
  notifier_->setEnabled(false);
  deleteLater();
}

void ProxyHeaderReader::fail(const QString& why) {
  if (done_) return;
  stop();
  ::close(static_cast<int>(descriptor_));
  descriptor_ = -1;
  failed_(why);
}

void ProxyHeaderReader::onReadable() {
  if (done_) return;
  const int socket = static_cast<int>(descriptor_);
  // Looked at first and taken only as far as the header goes: what follows is the TLS handshake's.
  char seen[kMaxProxyHeader];
  const qsizetype room = kMaxProxyHeader - received_.size();
  const ssize_t peeked = ::recv(socket, seen, std::size_t(room), MSG_PEEK | MSG_DONTWAIT);
  if (peeked < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
    return fail(QStringLiteral("failed before its PROXY header was whole"));
  }
  if (peeked == 0) return fail(QStringLiteral("closed before its PROXY header was whole"));
  const QByteArray candidate = received_ + QByteArray(seen, qsizetype(peeked));
  const ProxyHeader header = parseProxyHeader(candidate);
  // Every byte seen belongs to the header while it is not whole, so all of them are taken;
  // once it is, exactly its remainder is.
  const qsizetype take =
      header.kind == ProxyHeader::Kind::needMore ? qsizetype(peeked) : header.length - received_.size();
  if (header.kind == ProxyHeader::Kind::bad) {
    // A peer that starts its TLS handshake (or anything else) at once sent none at all.
    const bool none = !candidate.startsWith('P') && !candidate.startsWith('\r');
    return fail(none ? QStringLiteral("sent no PROXY header") : QStringLiteral("sent a malformed PROXY header"));
  }
  if (::recv(socket, seen, std::size_t(take), MSG_DONTWAIT) != ssize_t(take))
    return fail(QStringLiteral("failed before its PROXY header was whole"));
  if (header.kind == ProxyHeader::Kind::needMore) {
    received_ = candidate;
    // Cannot happen (a header is whole or refused by its longest), but never loops on it.
    if (received_.size() >= kMaxProxyHeader) fail(QStringLiteral("sent a malformed PROXY header"));
    return;
  }
  stop();
  const qintptr handed = std::exchange(descriptor_, -1);
  read_(handed, header);
}

}  // namespace quorvel::cloudserver
