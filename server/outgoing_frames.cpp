#include "outgoing_frames.h"

#include <QSslSocket>

#include <utility>

namespace quorvel::cloudserver {

OutgoingFrames::OutgoingFrames(QObject* parent) : QObject(parent) {}

QByteArray OutgoingFrames::textFrameHead(std::uint64_t payloadBytes) {
  constexpr char kFinalText = char(0x81);
  QByteArray head;
  head.reserve(10);
  head.append(kFinalText);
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

void OutgoingFrames::send(QSslSocket* socket, std::string_view message) {
  socket->write(textFrameHead(message.size()));
  socket->write(message.data(), qint64(message.size()));
  if (queued_.insert(socket).second) unflushed_.emplace_back(socket);
  if (std::exchange(flushQueued_, true)) return;
  QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

void OutgoingFrames::flush() {
  flushQueued_ = false;
  queued_.clear();
  // A flush may end a connection (its errors are signalled at once), and its handlers may send.
  const auto sockets = std::exchange(unflushed_, {});
  for (const auto& socket : sockets)
    if (socket) socket->flush();
}

}  // namespace quorvel::cloudserver
