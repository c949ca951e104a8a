#pragma once

// The TLS socket under each served connection, whose reading can be paused: while paused it
// hands its reader (the WebSocket layer) nothing, and takes no more from the network than a
// small buffer holds, so the peer's own sending is held back by TCP. The server pauses a
// connection whose answers wait unread, and resumes it once they have gone.

#include <QSslSocket>

namespace quorvel::cloudserver {

class GatedSslSocket : public QSslSocket {
  Q_OBJECT

 public:
  using QSslSocket::QSslSocket;

  // Nothing more is handed on; past `bufferBytes` already received, nothing more is taken from
  // the network.
  void pauseReading(qint64 bufferBytes);
  // What waits is handed on, and the network is read again.
  void resumeReading();
  bool readingPaused() const { return paused_; }

  qint64 bytesAvailable() const override;
  bool canReadLine() const override;

 private:
  bool paused_ = false;
};

}  // namespace quorvel::cloudserver
