#pragma once

// Clients that do a server no good, run beside the legitimate devices: silent TCP connections,
// wrong-password sign-ins at a steady rate, clients that send requests but never read the
// answers, and idle WebSockets; and from one address each, what one hostile address can try:
// WebSockets that never sign in and reset forms whose body never ends, held by the thousand;
// pings sent as fast as TCP takes them, never reading the pongs; password-reset mails asked for
// one real address. Each kind is kept at its count: one the server drops is opened again at the
// next tick, at most once a second. They come from loopback addresses of their own (127.0.0.2
// and up), as strangers would from theirs, so the server's per-address limits apply to them and
// not to the devices on 127.0.0.1. Meanwhile "GET /health" is asked once a second.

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
  // From 127.0.0.5: WebSockets that never sign in, and half-sent reset forms.
  int slotHolders = 2000;
  int halfResets = 200;
  // From 127.0.0.6: connections sending pings without reading.
  int pingers = 4;
  // From 127.0.0.7: password-reset requests a second for one account's address.
  int resetMailsPerSecond = 100;
};

// How "GET /health" fared while the hostile clients ran.
struct HealthChecks {
  int asked = 0;
  int answered = 0;
  double slowestMs = 0;
};

class HostileClients {
 public:
  HostileClients(QUrl address, QSslCertificate authority, HostileCounts counts = {});
  ~HostileClients();
  // Keeps every kind at its count and sends the sign-ins, unread requests, pings and reset
  // requests that are due.
  void tick();
  HealthChecks health() const { return health_; }
  // Hostile connections open (connected and encrypted) from 127.0.0.5 at the last tick.
  int slotsHeld() const { return slotsHeld_; }
  int mostSlotsHeld() const { return mostSlotsHeld_; }

 private:
  QUrl address_;
  QSslCertificate authority_;
  HostileCounts counts_;
  std::vector<std::unique_ptr<QTcpSocket>> silent_;
  std::vector<std::unique_ptr<QSslSocket>> idle_;
  std::unique_ptr<QWebSocket> signIns_;
  std::vector<std::unique_ptr<QSslSocket>> nonReaders_;
  std::vector<std::unique_ptr<QSslSocket>> slotHolders_;
  std::vector<std::unique_ptr<QSslSocket>> halfResets_;
  std::vector<std::unique_ptr<QSslSocket>> pingers_;
  std::unique_ptr<QSslSocket> resetMails_;
  std::unique_ptr<QSslSocket> healthCheck_;
  std::int64_t healthAskedNs_ = 0;
  HealthChecks health_;
  int slotsHeld_ = 0;
  int mostSlotsHeld_ = 0;
  std::int64_t startedNs_;
  std::int64_t signInsSent_ = 0;
  std::int64_t resetMailsSent_ = 0;
  std::int64_t lastReopenNs_ = 0;
};

}  // namespace quorvel::load
