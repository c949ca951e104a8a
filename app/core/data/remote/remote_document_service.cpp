#include "core/data/remote/remote_document_service.h"

#include "core/data/remote/cloud_connection.h"
#include "core/errors/error_types.h"

#include <QCoroTimer>
#include <QTimer>
#include <QUuid>

namespace quorvel::cloud {
namespace {

using cloudserver::Json;

FoundDocuments foundFromWire(const Json& documents) {
  if (!documents.is_array()) throw FormatException("the cloud's documents are not a list");
  FoundDocuments found;
  for (const auto& document : documents) {
    if (!document.is_object() || !document.contains("path") || !document.contains("data"))
      throw FormatException("a document from the cloud has no path or data");
    found.emplace_back(cloudserver::decodePath(document.at("path")), cloudserver::decodeWireMap(document.at("data")));
  }
  return found;
}

std::optional<ValueMap> dataFromWire(const Json& data) {
  if (data.is_null()) return std::nullopt;
  return cloudserver::decodeWireMap(data);
}

std::exception_ptr unreadable() {
  return std::make_exception_ptr(CloudException("internal", "The cloud's answer could not be read."));
}

bool tokenRefused(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e.code() == "unauthenticated";
  } catch (...) {
    return false;
  }
}

// How long a commit whose answer the dropped connection took waits for the next connection, to be
// sent again over it.
constexpr std::chrono::milliseconds kResendWait{15'000};
constexpr std::chrono::milliseconds kResendPoll{100};

// The commit's encoded arguments (a JSON object's text) with its id, and whether this sending
// repeats one whose answer was lost.
std::string withCommitId(const std::string& args, const std::string& id, bool resent) {
  const std::string fields = R"("commitId":")" + id + R"(","resent":)" + (resent ? "true" : "false");
  const std::size_t close = args.rfind('}');
  if (close == std::string::npos) throw FormatException("a commit's arguments are not an object");
  const bool empty = args.find_first_not_of(" \t\r\n", args.find('{') + 1) == close;
  return args.substr(0, close) + (empty ? "" : ",") + fields + args.substr(close);
}

}  // namespace

std::shared_ptr<RemoteDocumentService> RemoteDocumentService::create(std::shared_ptr<CloudConnection> connection,
                                                                     TokenSource tokens) {
  std::shared_ptr<RemoteDocumentService> service(new RemoteDocumentService(std::move(connection), std::move(tokens)));
  const std::weak_ptr<RemoteDocumentService> weak = service;
  service->tokenCheck_ = new QTimer();
  QObject::connect(service->tokenCheck_, &QTimer::timeout, [weak] {
    if (const auto self = weak.lock()) self->renewListenerToken();
  });
  service->tokenCheck_->start(kTokenCheckMs);
  return service;
}

RemoteDocumentService::RemoteDocumentService(std::shared_ptr<CloudConnection> connection, TokenSource tokens)
    : connection_(std::move(connection)), tokens_(std::move(tokens)) {}

RemoteDocumentService::~RemoteDocumentService() {
  delete tokenCheck_;
  for (const auto& [id, callbacks] : listeners_) {
    connection_->dropEvents(id);
    connection_->post("unlisten", Json{{"listen", id}});
  }
}

QCoro::Task<Json> RemoteDocumentService::ask(std::string op, const Json& args) {
  return askEncoded(std::move(op), args.dump());
}

QCoro::Task<Json> RemoteDocumentService::askEncoded(std::string op, std::string encoded) {
  const auto self = shared_from_this();
  // Encoded once: asked again, the same text goes.
  std::exception_ptr refused;
  try {
    auto token = tokens_(false);
    auto given = co_await std::move(token);
    auto request = connection_->requestEncoded(op, encoded, std::move(given));
    co_return co_await std::move(request);
  } catch (const CloudException& error) {
    if (error.code() != "unauthenticated") throw;
    refused = std::current_exception();
  }
  // The server no longer takes the token (expired, or its session ended): asked once more with a
  // renewed one, or as nobody when the session cannot give one.
  auto token = tokens_(true);
  auto given = co_await std::move(token);
  auto request = connection_->requestEncoded(std::move(op), encoded, std::move(given));
  co_return co_await std::move(request);
}

QCoro::Task<StoredVersion> RemoteDocumentService::read(ResourcePath document) {
  const auto self = shared_from_this();
  auto request = ask("get", Json{{"path", document.toString()}});
  const Json answer = co_await std::move(request);
  try {
    co_return StoredVersion{dataFromWire(answer.at("data")), answer.at("version").get<std::int64_t>()};
  } catch (const std::exception&) {
  }
  std::rethrow_exception(unreadable());
}

QCoro::Task<FoundDocuments> RemoteDocumentService::query(QuerySpec spec) {
  const auto self = shared_from_this();
  auto request = ask("query", Json{{"query", cloudserver::encodeQuery(spec)}});
  const Json answer = co_await std::move(request);
  std::optional<FoundDocuments> found;
  try {
    found = foundFromWire(answer.at("documents"));
  } catch (const std::exception&) {
  }
  if (!found) std::rethrow_exception(unreadable());
  co_return std::move(*found);
}

QCoro::Task<void> RemoteDocumentService::commit(WriteList writes,
                                                std::map<ResourcePath, std::int64_t> expectedVersions) {
  const auto self = shared_from_this();
  const std::string args = cloudserver::encodeCommitArgs(writes, expectedVersions);
  // Each commit has an id of its own. When the connection drops before its answer it may or may
  // not have been written: it is sent once more over the next connection, marked resent, and the
  // server answers it as done when it was and writes it when it was not. One that never left
  // (offline) fails at once. A commit refused for its token wrote nothing, so asking again
  // cannot write twice.
  const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  const bool sent = connection_->connected();
  std::exception_ptr lost;
  try {
    auto request = askEncoded("commit", withCommitId(args, id, false));
    co_await std::move(request);
    co_return;
  } catch (const CloudException& error) {
    if (error.code() != "unavailable" || !sent) throw;
    lost = std::current_exception();
  }
  for (auto waited = std::chrono::milliseconds(0); !connection_->connected() && waited < kResendWait;
       waited += kResendPoll)
    co_await QCoro::sleepFor(kResendPoll);
  if (!connection_->connected()) std::rethrow_exception(lost);
  auto again = askEncoded("commit", withCommitId(args, id, true));
  co_await std::move(again);
}

int RemoteDocumentService::listen(ResourcePath document, std::optional<QuerySpec> query, ListenCallbacks callbacks) {
  const std::int64_t id = connection_->newListenId();
  listeners_.emplace(id, Listener{std::move(callbacks), std::move(document), std::move(query)});
  const std::weak_ptr<RemoteDocumentService> weak = weak_from_this();
  connection_->onEvents(id, [weak, id](const Json& event) {
    if (const auto self = weak.lock()) self->onEvent(id, event);
  });
  startListener(shared_from_this(), id, false);
  return static_cast<int>(id);
}

QCoro::Task<void> RemoteDocumentService::startListener(std::shared_ptr<RemoteDocumentService> self, std::int64_t id,
                                                       bool renew) {
  std::exception_ptr failure;
  try {
    auto token = self->tokens_(renew);
    auto given = co_await std::move(token);
    const auto listener = self->listeners_.find(id);
    if (listener == self->listeners_.end()) co_return;
    Json args{{"listen", id}};
    if (listener->second.query) args["query"] = cloudserver::encodeQuery(*listener->second.query);
    else args["path"] = listener->second.document.toString();
    if (!self->listenerToken_ || renew) self->listenerToken_ = given;
    auto request = self->connection_->request("listen", std::move(args), std::move(given));
    co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  const auto found = self->listeners_.find(id);
  if (found == self->listeners_.end()) co_return;
  // A token the server no longer takes is renewed once; refused again, the listener fails.
  if (!renew && tokenRefused(failure)) {
    startListener(self, id, true);
    co_return;
  }
  const auto callbacks = found->second.callbacks;
  self->listeners_.erase(found);
  self->connection_->dropEvents(id);
  if (callbacks.error) callbacks.error(failure);
}

void RemoteDocumentService::unlisten(int id) {
  if (!listeners_.erase(id)) return;
  connection_->dropEvents(id);
  connection_->post("unlisten", Json{{"listen", id}});
}

void RemoteDocumentService::onEvent(std::int64_t id, const Json& event) {
  const auto found = listeners_.find(id);
  if (found == listeners_.end()) return;
  const auto callbacks = found->second.callbacks;
  const std::string kind = event.value("event", std::string());
  if (kind == "listenError") {
    const auto error = event.find("error");
    const auto failure = error != event.end() && error->is_object() ? cloudErrorFrom(*error) : unreadable();
    // The server ended it because its token expired meanwhile: it listens again, renewed.
    if (tokenRefused(failure)) {
      startListener(shared_from_this(), id, true);
      return;
    }
    listeners_.erase(id);
    connection_->dropEvents(id);
    if (callbacks.error) callbacks.error(failure);
    return;
  }
  if (kind != "snapshot") return;
  try {
    if (const auto documents = event.find("documents"); documents != event.end()) {
      auto found = foundFromWire(*documents);
      if (callbacks.query) callbacks.query(std::move(found));
    } else {
      auto data = dataFromWire(event.at("data"));
      if (callbacks.document) callbacks.document(std::move(data));
    }
  } catch (const FormatException&) {
    listeners_.erase(id);
    connection_->dropEvents(id);
    connection_->post("unlisten", Json{{"listen", id}});
    if (callbacks.error) callbacks.error(unreadable());
  } catch (const nlohmann::json::exception&) {
    listeners_.erase(id);
    connection_->dropEvents(id);
    connection_->post("unlisten", Json{{"listen", id}});
    if (callbacks.error) callbacks.error(unreadable());
  }
}

QCoro::Task<void> RemoteDocumentService::renewListenerToken() {
  const auto self = shared_from_this();
  try {
    if (listeners_.empty()) co_return;
    auto token = tokens_(false);
    auto given = co_await std::move(token);
    if (!given || given == listenerToken_) co_return;
    auto request = connection_->request("listenToken", Json::object(), given);
    co_await std::move(request);
    listenerToken_ = given;
  } catch (const std::exception&) {
    // Tried again at the next check; a listener refused meanwhile reports its own error.
  }
}

}  // namespace quorvel::cloud
