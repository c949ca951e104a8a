#include "hostile_clients.h"

#include "write_ledger.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QWebSocket>

namespace quorvel::load {
namespace {

QSslConfiguration tlsTrusting(const QSslCertificate& authority) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  tls.setCaCertificates({authority});
  return tls;
}

// A client's WebSocket text frame (masked, as the protocol asks of clients; the mask is zero).
QByteArray textFrame(const QByteArray& text) {
  QByteArray frame;
  frame.append(char(0x81));
  if (text.size() < 126) {
    frame.append(char(0x80 | text.size()));
  } else {
    frame.append(char(0x80 | 126));
    frame.append(char((text.size() >> 8) & 0xff));
    frame.append(char(text.size() & 0xff));
  }
  frame.append(QByteArray(4, '\0'));
  return frame + text;
}

}  // namespace

HostileClients::HostileClients(QUrl address, QSslCertificate authority, HostileCounts counts)
    : address_(std::move(address)), authority_(std::move(authority)), counts_(counts), startedNs_(nowNs()) {
  silent_.resize(std::size_t(counts_.silent));
  idle_.resize(std::size_t(counts_.idle));
  nonReaders_.resize(std::size_t(counts_.nonReaders));
  tick();
}

HostileClients::~HostileClients() {
  for (auto& socket : idle_)
    if (socket) socket->abort();
  for (auto& socket : silent_)
    if (socket) socket->abort();
  for (auto& socket : nonReaders_)
    if (socket) socket->abort();
  if (signIns_) signIns_->abort();
}

namespace {

// A WebSocket opened by hand from `from`: the upgrade request once encrypted, then nothing but
// what `reads` says of reading.
std::unique_ptr<QSslSocket> rawWebSocket(const QUrl& address, const QSslCertificate& authority, const char* from,
                                         bool reads) {
  auto socket = std::make_unique<QSslSocket>();
  socket->setSslConfiguration(tlsTrusting(authority));
  socket->bind(QHostAddress(QString::fromLatin1(from)));
  QSslSocket* raw = socket.get();
  if (reads) QObject::connect(raw, &QIODevice::readyRead, raw, [raw] { raw->readAll(); });
  else raw->setReadBufferSize(1);  // it reads next to nothing: what the server sends piles up
  QObject::connect(raw, &QSslSocket::encrypted, raw, [raw, host = address.host().toUtf8()] {
    raw->write("GET / HTTP/1.1\r\nHost: " + host +
               "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  });
  socket->connectToHostEncrypted(address.host(), quint16(address.port()));
  return socket;
}

}  // namespace

void HostileClients::tick() {
  const std::int64_t now = nowNs();
  // Whatever the server closed is opened again, at most once a second.
  if (now - lastReopenNs_ > 1'000'000'000) {
    lastReopenNs_ = now;
    for (auto& socket : silent_)
      if (!socket || socket->state() == QAbstractSocket::UnconnectedState) {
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
  if (!signIns_ || signIns_->state() == QAbstractSocket::UnconnectedState) {
      signIns_ = std::make_unique<QWebSocket>();
      signIns_->setSslConfiguration(tlsTrusting(authority_));
      signIns_->open(address_);
    }
  }
  // Sign-ins with a wrong password, at their rate.
  const auto due = (now - startedNs_) * counts_.signInsPerSecond / 1'000'000'000;
  if (signIns_->state() == QAbstractSocket::ConnectedState)
    for (; signInsSent_ < due; ++signInsSent_)
      signIns_->sendTextMessage(QStringLiteral(R"({"v":1,"id":%1,"op":"signIn","args":{"email":"owner0@load.example","password":"wrong-%1"}})")
                                    .arg(signInsSent_));
  else
    signInsSent_ = due;
  // Requests whose answers are never read.
  for (auto& socket : nonReaders_)
    if (socket && socket->isEncrypted() && socket->bytesToWrite() < 64 * 1024)
      for (int i = 0; i < 20; ++i)
        socket->write(textFrame(R"({"v":1,"id":1,"op":"get","args":{"path":"businesses/none"}})"));
}

}  // namespace quorvel::load
