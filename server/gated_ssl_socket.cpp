#include "gated_ssl_socket.h"

#include <QMetaObject>

namespace quorvel::cloudserver {

void GatedSslSocket::pauseReading(qint64 bufferBytes) {
  if (paused_) return;
  paused_ = true;
  // The reader asks how much there is before it reads a frame: it is told nothing.
  setReadBufferSize(std::max<qint64>(bufferBytes, 1));
}

void GatedSslSocket::resumeReading() {
  if (!paused_) return;
  paused_ = false;
  setReadBufferSize(0);
  // What arrived meanwhile was announced while nothing could be read: announced again, and what
  // TLS holds undecrypted is decrypted (the network may have nothing more to wake it).
  QMetaObject::invokeMethod(this, "_q_flushReadBuffer", Qt::QueuedConnection);
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!paused_ && bytesAvailable() > 0) Q_EMIT readyRead();
      },
      Qt::QueuedConnection);
}

qint64 GatedSslSocket::bytesAvailable() const { return paused_ ? 0 : QSslSocket::bytesAvailable(); }

qint64 GatedSslSocket::writeData(const char* data, qint64 length) {
  // A final pong's head: its first byte, then at most 13 more. The server's own messages begin
  // with a text frame's head (OutgoingFrames), written on its own too.
  constexpr uchar kFinalPong = 0x8A;
  constexpr qint64 kLongestHead = 14;
  if (length >= 2 && length <= kLongestHead && uchar(data[0]) == kFinalPong) ++pongs_;
  return QSslSocket::writeData(data, length);
}

bool GatedSslSocket::canReadLine() const { return !paused_ && QSslSocket::canReadLine(); }

}  // namespace quorvel::cloudserver
