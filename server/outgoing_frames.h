#pragma once

// The text messages quorvel-cloud sends its devices, written as WebSocket frames straight onto
// each connection's TLS socket: a server's frames are unmasked, so a message's UTF-8 goes out as
// it is, without the WebSocket layer's round trip through UTF-16. What one turn of the event loop
// sends a connection leaves at the end of the turn as one TLS write and one socket write: the TLS
// socket flushes what was written to it once, on the event loop's next turn.
//
// Each message is one frame, however long: the devices' WebSocket reads a message split over
// frames unreliably (a split inside a character, or a long run of frames, closes the connection).

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <string_view>

class QSslSocket;

namespace quorvel::cloudserver {

class OutgoingFrames : public QObject {
 public:
  explicit OutgoingFrames(QObject* parent = nullptr);

  // The head of a server's (unmasked) final text frame of `payloadBytes`.
  static QByteArray textFrameHead(std::uint64_t payloadBytes);
  // Writes `message` (UTF-8) as one text message. The socket must carry a served WebSocket,
  // whose own frames are written whole, as they are on this thread.
  void send(QSslSocket* socket, std::string_view message);
};

}  // namespace quorvel::cloudserver
