#pragma once

// The text messages quorvel-cloud sends its devices, written as WebSocket frames straight onto
// each connection's TLS socket: a server's frames are unmasked, so a message's UTF-8 goes out as
// it is, without the WebSocket layer's round trip through UTF-16. What one turn of the event loop
// sends a connection leaves at the end of the turn as one TLS write and one socket write, not
// one each per message through the socket notifiers.

#include <QObject>
#include <QPointer>
#include <QByteArray>

#include <cstdint>
#include <string_view>
#include <vector>

class QSslSocket;

namespace quorvel::cloudserver {

class OutgoingFrames : public QObject {
 public:
  explicit OutgoingFrames(QObject* parent = nullptr);

  // The head of a server's (unmasked) frame of `payloadBytes`: text or continuation, final or not.
  static QByteArray frameHead(std::uint64_t payloadBytes, bool continuation, bool final);
  // Writes `message` as one text message, split into frames of at most `frameBytes` as the
  // WebSocket layer splits what it sends. The socket must carry a served WebSocket whose own
  // frames are written whole, as they are on this thread.
  void send(QSslSocket* socket, std::string_view message, std::uint64_t frameBytes);

 private:
  void flush();

  std::vector<QPointer<QSslSocket>> unflushed_;
  bool flushQueued_ = false;
};

}  // namespace quorvel::cloudserver
