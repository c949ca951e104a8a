/*
 * Carries requests and listener events over one WebSocket and keeps redialling it. send gives a
 * request an id and files it in pending_ and due_; an answer, the deadline timer or a lost
 * connection then ends it through finish, which removes both entries and queues the waiting
 * coroutine for a later turn of the event loop. onText sorts incoming messages into events, which
 * go straight to their handler, and answers. The socket's state changes drive the link's online
 * switch, the redial timer and the clearing of the handlers.
 */
#include "core/data/remote/cloud_connection.h"

#include "core/data/firestore/network_link.h"
#include "core/data/firestore/tagged_json_writer.h"
#include "core/data/remote/json_reader.h"
#include "core/data/remote/messages.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSslConfiguration>
#include <QTimer>
#include <QWebSocket>

#include <coroutine>

namespace quorvel::cloud {
namespace {

using cloudserver::Json;

constexpr int kFirstPauseMs = 500;
constexpr int kLongestPauseMs = 30'000;

}  // namespace

std::exception_ptr cloudErrorFrom(const Json& error) {
  // A missing field, or one that isn't a text, falls back to the default, so an error object of
  // any shape still becomes an exception.
  const auto text = [&](const char* key, const char* otherwise) {
    const auto it = error.find(key);
    return it != error.end() && it->is_string() ? it->get<std::string>() : std::string(otherwise);
  };
  const std::string code = text("code", "internal");
  const std::string message = text("message", "The cloud could not answer this request.");
  if (text("kind", "cloud") == "auth") return std::make_exception_ptr(AuthException(code, message));
  return std::make_exception_ptr(CloudException(code, message));
}

// One request in flight: its answer (or failure) and the coroutine waiting for it.
struct CloudConnection::Pending {
  // Once done is set, exactly one of answer and failure is meant to be read; await_resume looks at
  // failure first.
  std::optional<Json> answer;
  std::exception_ptr failure;
  bool done = false;
  // Null until the coroutine suspends, and null again once it has been resumed.
  std::coroutine_handle<> waiter;
  // Also half of this request's key in due_, so it must not change while the request is filed
  // there.
  std::chrono::steady_clock::time_point deadline;
};

// Lets a coroutine wait on a Pending. It shares ownership, so the result outlives the entry in
// pending_, which finish removes before the coroutine runs. The answer is moved out, so it can be
// awaited only once.
struct CloudConnection::AnswerAwaiter {
  std::shared_ptr<Pending> pending;
  bool await_ready() const noexcept { return pending->done; }
  void await_suspend(std::coroutine_handle<> handle) { pending->waiter = handle; }
  Json await_resume() {
    if (pending->failure) std::rethrow_exception(pending->failure);
    return std::move(*pending->answer);
  }
};

std::shared_ptr<CloudConnection> CloudConnection::open(QUrl address, std::shared_ptr<NetworkLink> link,
                                                       QList<QSslCertificate> authorities) {
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<CloudConnection> connection(
      new CloudConnection(std::move(address), std::move(link), std::move(authorities)));
  connection->dial();
  return connection;
}

CloudConnection::CloudConnection(QUrl address, std::shared_ptr<NetworkLink> link, QList<QSslCertificate> authorities)
    : address_(std::move(address)), link_(std::move(link)) {
  socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  // A given list replaces the default authorities for this socket; it doesn't add to them.
  if (!authorities.isEmpty()) tls.setCaCertificates(authorities);
  socket_->setSslConfiguration(tls);
  socket_->setMaxAllowedIncomingMessageSize(cloudserver::kDefaultMaxMessageBytes);
  // Every request goes as one frame: the WebSocket layer would split one over 512 KiB into
  // several, and the server's WebSocket refuses such a message (cut inside a character or not).
  socket_->setOutgoingFrameSize(cloudserver::kDefaultMaxMessageBytes);
  deadlines_ = new QTimer(this);
  deadlines_->setSingleShot(true);
  connect(deadlines_, &QTimer::timeout, this, [this] {
    const auto now = std::chrono::steady_clock::now();
    // The ids are gathered first because finish erases from due_, which would invalidate the
    // iterator of a loop still walking it.
    std::vector<std::int64_t> late;
    for (auto at = due_.begin(); at != due_.end() && at->first <= now; ++at) late.push_back(at->second);
    for (const auto id : late)
      finish(id, std::nullopt,
             std::make_exception_ptr(CloudException("deadline-exceeded", "The cloud did not answer in time.")));
    // The timer may have been set for a request that was answered since; then nothing is late and
    // it is simply set for the next one.
    if (!due_.empty() && !deadlines_->isActive()) armDeadlines();
  });
  redial_ = new QTimer(this);
  redial_->setSingleShot(true);
  connect(redial_, &QTimer::timeout, this, &CloudConnection::dial);
  connect(socket_, &QWebSocket::connected, this, &CloudConnection::onConnected);
  // A dropped connection and a dial that failed both end in the unconnected state.
  connect(socket_, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
    if (state == QAbstractSocket::UnconnectedState) onDisconnected();
  });
  connect(socket_, &QWebSocket::textMessageReceived, this, &CloudConnection::onText);
  // Offline until the socket is open.
  link_->setOnline(false);
}

CloudConnection::~CloudConnection() {
  // Waiters are resumed from the application's event loop, so they still get this failure after
  // the connection is gone.
  failAll("unavailable", "The service is currently unavailable: the connection to the cloud was closed.");
  // Cut off before the abort, whose state change would otherwise run onDisconnected on an object
  // being destroyed.
  socket_->disconnect(this);
  socket_->abort();
}

bool CloudConnection::connected() const { return socket_->state() == QAbstractSocket::ConnectedState; }

void CloudConnection::dial() {
  // A dial while the socket is connecting, open or closing does nothing; reaching the unconnected
  // state starts the next pause.
  if (socket_->state() != QAbstractSocket::UnconnectedState) return;
  socket_->open(address_);
}

void CloudConnection::onConnected() {
  // Only a successful connection resets the pause, so repeated failed dials keep spacing out.
  pauseMs_ = 0;
  link_->setOnline(true);
}

void CloudConnection::onDisconnected() {
  // The cloud closes the connection on a message over its limit, before reading it.
  if (socket_->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
    failAll("resource-exhausted", "A request was larger than the cloud accepts.");
  else
    failAll("unavailable", "The service is currently unavailable: the connection to the cloud was lost.");
  // Listeners are started again by their clients once the link is back.
  events_.clear();
  // Only the step from online to offline is logged; further failed dials find the link offline
  // already and stay quiet.
  if (link_->online()) {
    ErrorReporter::deviceLog(QStringLiteral("Lost the connection to the cloud at %1; dialling again.")
                                 .arg(address_.toDisplayString(QUrl::RemoveUserInfo)));
    link_->setOnline(false);
  }
  // A pause already running is neither restarted nor doubled.
  if (redial_->isActive()) return;
  // Doubles up to the cap: 500, 1000, 2000, 4000, 8000, 16000, then 30000 ms, since 32000 is over
  // it.
  pauseMs_ = pauseMs_ ? std::min(pauseMs_ * 2, kLongestPauseMs) : kFirstPauseMs;
  redial_->start(pauseMs_);
}

// Both refusals, not connected and too large, are thrown before the request is filed, so they
// leave nothing in pending_ or due_ to clean up.
std::shared_ptr<CloudConnection::Pending> CloudConnection::send(const std::string& op, const std::string& args,
                                                                const std::optional<std::string>& token,
                                                                std::chrono::milliseconds wait) {
  if (!connected()) throw CloudException("unavailable", "The service is currently unavailable: the cloud can't be reached.");
  const std::int64_t id = nextId_++;
  // Written out rather than built as a tree: the arguments are encoded already.
  std::string text;
  // The 64 bytes are room for the fixed keys and numbers; a longer text would still fit, at the
  // cost of growing the string.
  text.reserve(args.size() + (token ? token->size() : 0) + op.size() + 64);
  TaggedJsonWriter writer(text);
  writer.raw(R"({"v":)");
  writer.integer(cloudserver::kProtocolVersion);
  writer.raw(R"(,"id":)");
  writer.integer(id);
  writer.raw(R"(,"op":)");
  writer.text(op);
  writer.raw(R"(,"args":)");
  // Inserted as it stands, so args must already be valid JSON text; a stray character would spoil
  // the whole message.
  writer.raw(args);
  if (token) {
    writer.raw(R"(,"token":)");
    writer.text(*token);
  }
  writer.raw("}");
  if (text.size() > cloudserver::kDefaultMaxMessageBytes)
    throw CloudException("resource-exhausted", "The request is larger than the cloud accepts.");
  auto pending = std::make_shared<Pending>();
  // Zero or negative waits become 1 ms, so each request gets a deadline after the moment it was
  // sent.
  pending->deadline = std::chrono::steady_clock::now() + std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(1));
  due_.emplace(pending->deadline, id);
  // One timer for every request in flight, set for the earliest: most answers come long before.
  if (!deadlines_->isActive() || pending->deadline < armedFor_) armDeadlines();
  pending_.emplace(id, pending);
  socket_->sendTextMessage(QString::fromStdString(text));
  return pending;
}

QCoro::Task<Json> CloudConnection::request(std::string op, Json args, std::optional<std::string> token,
                                           std::chrono::milliseconds wait) {
  // Encoded inside the task, so that what cannot be encoded fails the request, not the caller.
  auto encoded = requestEncoded(std::move(op), args.dump(), std::move(token), wait);
  co_return co_await std::move(encoded);
}

QCoro::Task<Json> CloudConnection::requestEncoded(std::string op, std::string args, std::optional<std::string> token,
                                                  std::chrono::milliseconds wait) {
  // The answer is resumed from its own turn of the event loop, never inside the socket's signal.
  AnswerAwaiter answered{send(op, args, token, wait)};
  Json answer = co_await answered;
  co_return answer;
}

// The id is never filed in pending_, so if the cloud does answer, finish finds nothing and drops
// it.
void CloudConnection::post(std::string op, Json args) {
  if (!connected()) return;
  const std::int64_t id = nextId_++;
  Json message{{"v", cloudserver::kProtocolVersion}, {"id", id}, {"op", std::move(op)}};
  message["args"] = std::move(args);
  socket_->sendTextMessage(QString::fromStdString(message.dump()));
}

// A second handler for the same id replaces the first.
void CloudConnection::onEvents(std::int64_t listen, EventHandler handler) { events_[listen] = std::move(handler); }

void CloudConnection::dropEvents(std::int64_t listen) { events_.erase(listen); }

// The one way a request ends. Whichever of answer, deadline or disconnection comes first takes the
// entry out; later ones find no id and do nothing.
void CloudConnection::finish(std::int64_t id, std::optional<Json> answer, std::exception_ptr failure) {
  const auto found = pending_.find(id);
  if (found == pending_.end()) return;
  const auto pending = found->second;
  pending_.erase(found);
  // due_ is keyed by deadline and id together, so two requests with the same deadline remain
  // separate entries.
  due_.erase({pending->deadline, id});
  pending->answer = std::move(answer);
  pending->failure = failure;
  pending->done = true;
  // Nobody is suspended on it yet; done makes await_ready true, so the coroutine will go on
  // without waiting.
  if (!pending->waiter) return;
  // Queued on the application object rather than on this connection, because events queued for a
  // destroyed object are discarded and the destructor's failures would never reach their waiters.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [pending] {
        // The handle is taken out before resuming, so it can't be resumed twice.
        if (const auto waiter = std::exchange(pending->waiter, {})) waiter.resume();
      },
      Qt::QueuedConnection);
}

// due_ must not be empty: send calls this just after adding an entry, and the timer's handler
// checks first.
void CloudConnection::armDeadlines() {
  armedFor_ = due_.begin()->first;
  // Rounded up so the timer isn't set short: with 0.4 ms left it waits 1 ms, where cutting to 0
  // would fire before the request is late.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(armedFor_ - std::chrono::steady_clock::now());
  deadlines_->start(std::max(left, std::chrono::milliseconds(0)));
}

void CloudConnection::failAll(const std::string& code, const std::string& message) {
  // The ids are copied because finish erases from pending_ while the second loop runs.
  const auto ids = [&] {
    std::vector<std::int64_t> all;
    for (const auto& [id, pending] : pending_) all.push_back(id);
    return all;
  }();
  for (const auto id : ids)
    finish(id, std::nullopt, std::make_exception_ptr(CloudException(code, message)));
}

void CloudConnection::onText(const QString& text) {
  // Text that isn't valid JSON comes back as a discarded value, which the object test below
  // rejects without an exception.
  Json message = cloudserver::readJson(text.toStdString());
  const auto version = message.is_object() ? message.find("v") : message.end();
  if (!message.is_object() || version == message.end() || *version != cloudserver::kProtocolVersion) {
    ErrorReporter::deviceLog(QStringLiteral("The cloud sent a message this till cannot read; it was dropped."));
    return;
  }
  // Events are told apart by their "event" key and must be handled first, as they are routed by
  // "listen" and not by a request id.
  if (const auto event = message.find("event"); event != message.end()) {
    const auto listen = message.find("listen");
    if (!event->is_string() || listen == message.end() || !listen->is_number_integer()) return;
    const auto handler = events_.find(listen->get<std::int64_t>());
    if (handler == events_.end()) return;  // a listener this device ended already
    // Copied because the handler may drop or replace its own entry in events_ while it runs, which
    // would destroy the function being called.
    const auto call = handler->second;
    call(message);
    return;
  }
  const auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer()) {
    // A refusal of a message the server could not read at all.
    if (const auto error = message.find("error"); error != message.end() && error->is_object())
      ErrorReporter::deviceLog(QStringLiteral("The cloud refused a message: %1")
                                   .arg(QString::fromStdString(error->value("message", std::string()))));
    return;
  }
  if (const auto error = message.find("error"); error != message.end() && error->is_object()) {
    // The server's refusal ends only this request; the connection and the others in flight carry
    // on.
    finish(id->get<std::int64_t>(), std::nullopt, cloudErrorFrom(*error));
    return;
  }
  const auto result = message.find("result");
  // An answer with neither error nor result still ends its request, which would otherwise wait for
  // its deadline.
  if (result == message.end()) {
    finish(id->get<std::int64_t>(), std::nullopt,
           std::make_exception_ptr(CloudException("internal", "The cloud's answer could not be read.")));
    return;
  }
  finish(id->get<std::int64_t>(), std::move(*result), nullptr);
}

}  // namespace quorvel::cloud
