#pragma once

// The TLS socket under each served connection, whose reading can be paused: while paused it
// hands its reader (the WebSocket layer) nothing, and takes no more from the network than a
// small buffer holds, so the peer's own sending is held back by TCP. The server pauses a
// connection whose answers wait unread, and resumes it once they have gone. It counts the pongs
// written on it, so the server can hold a connection to a rate of pings.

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

  // Pongs written so far: the WebSocket layer answers each ping it reads with one, writing the
  // pong's head on its own.
  qint64 pongsWritten() const { return pongs_; }

 protected:
  qint64 writeData(const char* data, qint64 length) override;

 private:
  bool paused_ = false;
  qint64 pongs_ = 0;
};

}  // namespace quorvel::cloudserver
