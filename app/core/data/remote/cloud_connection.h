#pragma once

// A device's one WebSocket (TLS) to a quorvel-cloud. Requests are answered asynchronously and
// matched by id; snapshots of the device's listeners arrive as events. The connection drives
// the device's connectivity switch: online while the socket is open, offline when it drops
// (requests in flight fail with "unavailable"), and it dials again with a growing pause, after
// which the clients start their listeners again. Answers come from the network: their size is
// bounded and anything malformed is dropped and logged, never trusted.

#include "core/data/remote/wire_codec.h"

#include <QSslCertificate>  // complete for the defaulted list of authorities
#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QTimer;
class QWebSocket;

namespace quorvel::cloud {

class NetworkLink;

class CloudConnection : public QObject, public std::enable_shared_from_this<CloudConnection> {
  Q_OBJECT
 public:
  using EventHandler = std::function<void(const cloudserver::Json& event)>;
  // Longest wait for one answer.
  static constexpr int kRequestTimeoutMs = 60'000;

  // `authorities` (none: the system's) are the certificates the server's must chain to.
  static std::shared_ptr<CloudConnection> open(QUrl address, std::shared_ptr<NetworkLink> link,
                                               QList<QSslCertificate> authorities = {});
  ~CloudConnection() override;

  const QUrl& address() const { return address_; }
  bool connected() const;
  const std::shared_ptr<NetworkLink>& link() const { return link_; }

  // The request's "result"; CloudException or AuthException with the server's code and text,
  // "unavailable" while not connected or when the connection drops before the answer,
  // "deadline-exceeded" after the time-out.
  QCoro::Task<cloudserver::Json> request(std::string op, cloudserver::Json args,
                                         std::optional<std::string> token = std::nullopt,
                                         std::chrono::milliseconds wait = std::chrono::milliseconds(kRequestTimeoutMs));
  // As request, with the arguments already encoded (a JSON object's text), so that a request
  // asked again goes without encoding its documents again.
  QCoro::Task<cloudserver::Json> requestEncoded(std::string op, std::string args,
                                                std::optional<std::string> token = std::nullopt,
                                                std::chrono::milliseconds wait = std::chrono::milliseconds(kRequestTimeoutMs));

  // Events of the listener `listen` go to `handler` until it is dropped.
  std::int64_t newListenId() { return nextListen_++; }
  void onEvents(std::int64_t listen, EventHandler handler);
  void dropEvents(std::int64_t listen);
  // Sends without awaiting the answer (ending a listener); nothing while not connected.
  void post(std::string op, cloudserver::Json args);

 private:
  struct Pending;
  struct AnswerAwaiter;
  CloudConnection(QUrl address, std::shared_ptr<NetworkLink> link, QList<QSslCertificate> authorities);
  // Sends the request and gives what its answer will be put in.
  std::shared_ptr<Pending> send(const std::string& op, const std::string& args, const std::optional<std::string>& token,
                                std::chrono::milliseconds wait);
  void dial();
  void onConnected();
  void onDisconnected();
  void onText(const QString& text);
  void finish(std::int64_t id, std::optional<cloudserver::Json> answer, std::exception_ptr failure);
  void failAll(const std::string& code, const std::string& message);
  // Sets the deadline timer for the earliest request in flight.
  void armDeadlines();

  QUrl address_;
  std::shared_ptr<NetworkLink> link_;
  QWebSocket* socket_ = nullptr;
  QTimer* redial_ = nullptr;
  int pauseMs_ = 0;
  std::int64_t nextId_ = 1;
  std::int64_t nextListen_ = 1;
  std::map<std::int64_t, std::shared_ptr<Pending>> pending_;
  // When each request in flight stops waiting, earliest first.
  std::set<std::pair<std::chrono::steady_clock::time_point, std::int64_t>> due_;
  QTimer* deadlines_ = nullptr;
  std::chrono::steady_clock::time_point armedFor_;
  std::map<std::int64_t, EventHandler> events_;
};

// The exception an error answer's {"code", "message", "kind"} stands for.
std::exception_ptr cloudErrorFrom(const cloudserver::Json& error);

}  // namespace quorvel::cloud
