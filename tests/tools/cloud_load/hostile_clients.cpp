/*
 * Keeps a set of badly behaved clients on a server and measures whether it still answers others.
 * Everything hangs on tick(): it reopens what was closed, sends what is due by the clock, counts
 * the connections held and asks for /health. The sockets work asynchronously in the owner's
 * thread, so the owner must call tick() often and run the event loop in between. Each kind of
 * client dials from its own loopback address, except that two kinds share one so that their
 * connections add up against it.
 */
#include "hostile_clients.h"

#include "write_ledger.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QWebSocket>

#include <algorithm>

namespace quorvel::load {
namespace {

// The given authority replaces the system's list, so no other certificate is accepted.
QSslConfiguration tlsTrusting(const QSslCertificate& authority) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  tls.setCaCertificates({authority});
  return tls;
}

// A client's final WebSocket frame of `opcode` (masked, as the protocol asks of clients; the mask
// is zero).
QByteArray clientFrame(char opcode, const QByteArray& text) {
  // 0x80 marks the frame as final. In the second byte the same bit says a mask follows, and the
  // rest is the length.
  QByteArray frame;
  frame.append(char(0x80 | opcode));
  if (text.size() < 126) {
    frame.append(char(0x80 | text.size()));
  } else {
    // 126 announces a 16-bit length, high byte first: 300 bytes give 0xFE, 0x01, 0x2C. There is no
    // 64-bit form, so `text` must stay under 65536 bytes.
    frame.append(char(0x80 | 126));
    frame.append(char((text.size() >> 8) & 0xff));
    frame.append(char(text.size() & 0xff));
  }
  // XOR with a zero mask changes nothing, which is why the text can follow as it is.
  frame.append(QByteArray(4, '\0'));
  return frame + text;
}

QByteArray textFrame(const QByteArray& text) { return clientFrame(0x1, text); }

}  // namespace

// The lists are filled with null pointers, which tick() takes for closed connections and opens.
// startedNs_ is the zero point for the rates.
HostileClients::HostileClients(QUrl address, QSslCertificate authority, HostileCounts counts)
    : address_(std::move(address)), authority_(std::move(authority)), counts_(counts), startedNs_(nowNs()) {
  silent_.resize(std::size_t(counts_.silent));
  idle_.resize(std::size_t(counts_.idle));
  nonReaders_.resize(std::size_t(counts_.nonReaders));
  slotHolders_.resize(std::size_t(counts_.slotHolders));
  halfResets_.resize(std::size_t(counts_.halfResets));
  pingers_.resize(std::size_t(counts_.pingers));
  tick();
}

// abort drops the connection at once with whatever is still queued, instead of waiting for a
// server that may not be taking it.
HostileClients::~HostileClients() {
  for (auto& socket : idle_)
    if (socket) socket->abort();
  for (auto& socket : silent_)
    if (socket) socket->abort();
  for (auto& socket : nonReaders_)
    if (socket) socket->abort();
  for (auto* kind : {&slotHolders_, &halfResets_, &pingers_})
    for (auto& socket : *kind)
      if (socket) socket->abort();
  for (auto* socket : {&resetMails_, &healthCheck_})
    if (*socket) (*socket)->abort();
  if (signIns_) signIns_->abort();
}

namespace {

// A TLS connection from `from` that writes `request` once encrypted, then nothing but what
// `reads` says of reading.
std::unique_ptr<QSslSocket> rawRequest(const QUrl& address, const QSslCertificate& authority, const char* from,
                                       bool reads, QByteArray request) {
  // Returns before the connection is up: connecting, the handshake and the request all happen in
  // the event loop. The handlers are attached before dialling.
  auto socket = std::make_unique<QSslSocket>();
  socket->setSslConfiguration(tlsTrusting(authority));
  // Binding has to come before connecting; it sets the source address the server sees.
  socket->bind(QHostAddress(QString::fromLatin1(from)));
  QSslSocket* raw = socket.get();
  if (reads) QObject::connect(raw, &QIODevice::readyRead, raw, [raw] { raw->readAll(); });
  else raw->setReadBufferSize(1);  // it reads next to nothing: what the server sends piles up
  // The lambda owns the request, since it runs long after this function has returned.
  QObject::connect(raw, &QSslSocket::encrypted, raw, [raw, request = std::move(request)] { raw->write(request); });
  socket->connectToHostEncrypted(address.host(), quint16(address.port()));
  return socket;
}

// A WebSocket opened by hand from `from`.
std::unique_ptr<QSslSocket> rawWebSocket(const QUrl& address, const QSslCertificate& authority, const char* from,
                                         bool reads) {
  // The answer to the upgrade is not looked at. Frames written later follow this request on the
  // same stream, as callers write them only once the socket is encrypted.
  return rawRequest(address, authority, from, reads,
                    "GET / HTTP/1.1\r\nHost: " + address.host().toUtf8() +
                        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
}

bool closed(const std::unique_ptr<QSslSocket>& socket) {
  return !socket || socket->state() == QAbstractSocket::UnconnectedState;
}

}  // namespace

// One round of all clients, without blocking. Clients that leave answers unread get more to send
// only while under 64 KiB is waiting in their socket, which bounds this program's own memory: a
// pinger adds 100 frames of 131 bytes (2 header, 4 mask, 125 payload) a round.
void HostileClients::tick() {
  const std::int64_t now = nowNs();
  // Whatever the server closed is opened again, at most once a second.
  if (now - lastReopenNs_ > 1'000'000'000) {
    lastReopenNs_ = now;
    for (auto& socket : silent_)
      if (!socket || socket->state() == QAbstractSocket::UnconnectedState) {
        // Plain TCP with no TLS hello, so the server is left waiting for a handshake that does not
        // start.
        socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(QStringLiteral("127.0.0.2")));
        socket->connectToHost(address_.host(), quint16(address_.port()));
      }
    for (auto& socket : idle_)
      if (!socket || socket->state() == QAbstractSocket::UnconnectedState)
        socket = rawWebSocket(address_, authority_, "127.0.0.3", true);
    for (auto& socket : nonReaders_)
      if (!socket || socket->state() == QAbstractSocket::UnconnectedState)
        socket = rawWebSocket(address_, authority_, "127.0.0.4", false);
    // The same source address as the half-sent resets below, so both kinds count together in
    // slotsHeld_.
    for (auto& socket : slotHolders_)
      if (closed(socket)) socket = rawWebSocket(address_, authority_, "127.0.0.5", true);
    // Announces a body of 100000 bytes and sends five, which leaves the request unfinished for as
    // long as the server waits.
    for (auto& socket : halfResets_)
      if (closed(socket))
        socket = rawRequest(address_, authority_, "127.0.0.5", true,
                            "POST /reset HTTP/1.1\r\nHost: " + address_.host().toUtf8() +
                                "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\n"
                                "code=");
    for (auto& socket : pingers_)
      if (closed(socket)) socket = rawWebSocket(address_, authority_, "127.0.0.6", false);
    if (closed(resetMails_)) resetMails_ = rawWebSocket(address_, authority_, "127.0.0.7", true);
  // The sign-in code below uses signIns_ without a null check, so the first tick has to come
  // through this block.
  if (!signIns_ || signIns_->state() == QAbstractSocket::UnconnectedState) {
      signIns_ = std::make_unique<QWebSocket>();
      signIns_->setSslConfiguration(tlsTrusting(authority_));
      signIns_->open(address_);
    }
  }
  // Sign-ins with a wrong password, at their rate.
  const auto due = (now - startedNs_) * counts_.signInsPerSecond / 1'000'000'000;
  // While there is no connection the counter is moved along with the clock, so a reconnect is not
  // followed by a burst of everything missed.
  if (signIns_->state() == QAbstractSocket::ConnectedState)
    for (; signInsSent_ < due; ++signInsSent_)
      signIns_->sendTextMessage(QStringLiteral(R"({"v":1,"id":%1,"op":"signIn","args":{"email":"owner0@load.example","password":"wrong-%1"}})")
                                    .arg(signInsSent_));
  else
    signInsSent_ = due;
  // Reset mails for one account's address, at their rate.
  const auto resetsDue = (now - startedNs_) * counts_.resetMailsPerSecond / 1'000'000'000;
  if (resetMails_ && resetMails_->isEncrypted())
    for (; resetMailsSent_ < resetsDue; ++resetMailsSent_)
      resetMails_->write(textFrame(
          QStringLiteral(R"({"v":1,"id":%1,"op":"sendPasswordReset","args":{"email":"owner0@load.example"}})")
              .arg(resetMailsSent_)
              .toUtf8()));
  else
    resetMailsSent_ = resetsDue;
  // Pings as fast as the socket takes them, the pongs never read.
  for (auto& socket : pingers_)
    if (socket && socket->isEncrypted() && socket->bytesToWrite() < 64 * 1024)
      for (int i = 0; i < 100; ++i) socket->write(clientFrame(0x9, QByteArray(125, 'p')));
  // Counted anew on each tick. The maximum is therefore the most seen at any tick, not between
  // two.
  slotsHeld_ = 0;
  for (const auto* kind : {&slotHolders_, &halfResets_})
    for (const auto& socket : *kind)
      slotsHeld_ += socket && socket->isEncrypted() && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
  mostSlotsHeld_ = std::max(mostSlotsHeld_, slotsHeld_);
  // "GET /health" once a second; one left without an answer counts as not answered.
  if (now - healthAskedNs_ >= 1'000'000'000) {
    // A check still open after a second is given up here; it stays in `asked` without an
    // `answered`.
    if (healthCheck_) healthCheck_->abort();
    healthAskedNs_ = now;
    ++health_.asked;
    healthCheck_ = rawRequest(address_, authority_, "127.0.0.1", false,
                              "GET /health HTTP/1.1\r\nHost: " + address_.host().toUtf8() + "\r\n\r\n");
    // Undoes the one-byte buffer that rawRequest sets for a client that does not read: 0 means no
    // limit, and the handler needs 12 bytes at once.
    healthCheck_->setReadBufferSize(0);
    QSslSocket* raw = healthCheck_.get();
    // Timed from before the dial, so connecting and the TLS handshake are part of the figure.
    QObject::connect(raw, &QIODevice::readyRead, raw, [this, raw, asked = now] {
      // Peeking leaves the bytes in place, so a status line that arrives in pieces is tried again
      // on the next readyRead. Any status other than 200 stays unanswered.
      if (!raw->peek(12).startsWith("HTTP/1.1 200")) return;
      raw->readAll();
      ++health_.answered;
      health_.slowestMs = std::max(health_.slowestMs, double(nowNs() - asked) / 1e6);
      // One answer may arrive in several reads; without this, later ones could be looked at as
      // answers too.
      QObject::disconnect(raw, &QIODevice::readyRead, nullptr, nullptr);
    });
  }
  // Requests whose answers are never read.
  for (auto& socket : nonReaders_)
    if (socket && socket->isEncrypted() && socket->bytesToWrite() < 64 * 1024)
      for (int i = 0; i < 20; ++i)
        socket->write(textFrame(R"({"v":1,"id":1,"op":"get","args":{"path":"businesses/none"}})"));
}

}  // namespace quorvel::load
