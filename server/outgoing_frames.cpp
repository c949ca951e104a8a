/*
 * Builds a frame head whose length field grows with the payload, then queues head and payload back
 * to back on the socket.
 */
#include "outgoing_frames.h"

#include <QSslSocket>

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
    // The marker 126 says the length follows in two bytes, high byte first: 300 bytes give 126,
    // 0x01, 0x2C.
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
}

}  // namespace quorvel::cloudserver
