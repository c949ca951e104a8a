#include "outgoing_frames.h"

#include <QSslSocket>

#include <algorithm>

namespace quorvel::cloudserver {
namespace {

constexpr char kFinal = char(0x80);
constexpr char kText = 0x1;
constexpr char kContinuation = 0x0;

}  // namespace

OutgoingFrames::OutgoingFrames(QObject* parent) : QObject(parent) {}

QByteArray OutgoingFrames::frameHead(std::uint64_t payloadBytes, bool continuation, bool final) {
  QByteArray head;
  head.reserve(10);
  head.append(char((final ? kFinal : 0) | (continuation ? kContinuation : kText)));
  if (payloadBytes < 126) {
    head.append(char(payloadBytes));
  } else if (payloadBytes <= 0xFFFF) {
    head.append(char(126));
    head.append(char(payloadBytes >> 8));
    head.append(char(payloadBytes & 0xFF));
  } else {
    head.append(char(127));
    for (int shift = 56; shift >= 0; shift -= 8) head.append(char((payloadBytes >> shift) & 0xFF));
  }
  return head;
}

void OutgoingFrames::send(QSslSocket* socket, std::string_view message, std::uint64_t frameBytes) {
  frameBytes = std::max<std::uint64_t>(frameBytes, 1);
  std::size_t at = 0;
  do {
    const std::size_t part = std::min<std::uint64_t>(frameBytes, message.size() - at);
    socket->write(frameHead(part, at > 0, at + part == message.size()));
    socket->write(message.data() + at, qint64(part));
    at += part;
  } while (at < message.size());
  if (std::find(unflushed_.begin(), unflushed_.end(), socket) == unflushed_.end()) unflushed_.emplace_back(socket);
  if (flushQueued_) return;
  flushQueued_ = true;
  QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

void OutgoingFrames::flush() {
  flushQueued_ = false;
  // A flush may end a connection (its errors are signalled at once), and its handlers may send.
  const auto sockets = std::exchange(unflushed_, {});
  for (const auto& socket : sockets)
    if (socket) socket->flush();
}

}  // namespace quorvel::cloudserver
