#pragma once

// Clients that do a server no good, run beside the legitimate devices: silent TCP connections,
// wrong-password sign-ins at a steady rate, clients that send requests but never read the
// answers, and idle WebSockets. Each kind is kept at its count: one the server drops is opened
// again at the next tick. They come from loopback addresses of their own (127.0.0.2 and up), as
// strangers would from theirs, so the server's per-address limits apply to them and not to the
// devices on 127.0.0.1.

#include <QSslCertificate>
#include <QUrl>

#include <memory>
#include <vector>

class QSslSocket;
class QTcpSocket;
class QWebSocket;

namespace quorvel::load {

struct HostileCounts {
  int silent = 100;
  int signInsPerSecond = 50;
  int nonReaders = 2;
  int idle = 1000;
};

class HostileClients {
 public:
  HostileClients(QUrl address, QSslCertificate authority, HostileCounts counts = {});
  ~HostileClients();
  // Keeps every kind at its count and sends the sign-ins and unread requests that are due.
  void tick();

 private:
  QUrl address_;
  QSslCertificate authority_;
  HostileCounts counts_;
  std::vector<std::unique_ptr<QTcpSocket>> silent_;
  std::vector<std::unique_ptr<QSslSocket>> idle_;
  std::unique_ptr<QWebSocket> signIns_;
  std::vector<std::unique_ptr<QSslSocket>> nonReaders_;
  std::int64_t startedNs_;
  std::int64_t signInsSent_ = 0;
  std::int64_t lastReopenNs_ = 0;
};

}  // namespace quorvel::load
