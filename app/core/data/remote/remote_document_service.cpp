#include "core/data/remote/remote_document_service.h"

#include "core/data/remote/cloud_connection.h"
#include "core/errors/error_types.h"

#include <QTimer>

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

QCoro::Task<StoredVersion> RemoteDocumentService::read(ResourcePath document) {
  const auto self = shared_from_this();
  auto token = tokens_();
  auto given = co_await std::move(token);
  auto request = connection_->request("get", Json{{"path", document.toString()}}, std::move(given));
  const Json answer = co_await std::move(request);
  try {
    co_return StoredVersion{dataFromWire(answer.at("data")), answer.at("version").get<std::int64_t>()};
  } catch (const std::exception&) {
  }
  std::rethrow_exception(unreadable());
}

QCoro::Task<FoundDocuments> RemoteDocumentService::query(QuerySpec spec) {
  const auto self = shared_from_this();
  auto token = tokens_();
  auto given = co_await std::move(token);
  auto request = connection_->request("query", Json{{"query", cloudserver::encodeQuery(spec)}}, std::move(given));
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
  auto token = tokens_();
  auto given = co_await std::move(token);
  Json args{{"writes", cloudserver::encodeWrites(writes)}};
  if (!expectedVersions.empty()) args["expected"] = cloudserver::encodeVersions(expectedVersions);
  auto request = connection_->request("commit", std::move(args), std::move(given));
  co_await std::move(request);
}

int RemoteDocumentService::listen(ResourcePath document, std::optional<QuerySpec> query, ListenCallbacks callbacks) {
  const std::int64_t id = connection_->newListenId();
  listeners_.emplace(id, std::move(callbacks));
  const std::weak_ptr<RemoteDocumentService> weak = weak_from_this();
  connection_->onEvents(id, [weak, id](const Json& event) {
    if (const auto self = weak.lock()) self->onEvent(id, event);
  });
  startListener(shared_from_this(), id, std::move(document), std::move(query));
  return static_cast<int>(id);
}

QCoro::Task<void> RemoteDocumentService::startListener(std::shared_ptr<RemoteDocumentService> self, std::int64_t id,
                                                       ResourcePath document, std::optional<QuerySpec> query) {
  std::exception_ptr failure;
  try {
    auto token = self->tokens_();
    auto given = co_await std::move(token);
    if (!self->listeners_.count(id)) co_return;
    Json args{{"listen", id}};
    if (query) args["query"] = cloudserver::encodeQuery(*query);
    else args["path"] = document.toString();
    if (!self->listenerToken_) self->listenerToken_ = given;
    auto request = self->connection_->request("listen", std::move(args), std::move(given));
    co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  const auto found = self->listeners_.find(id);
  if (found == self->listeners_.end()) co_return;
  const auto callbacks = found->second;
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
  const auto callbacks = found->second;
  const std::string kind = event.value("event", std::string());
  if (kind == "listenError") {
    listeners_.erase(id);
    connection_->dropEvents(id);
    const auto error = event.find("error");
    if (callbacks.error) callbacks.error(error != event.end() && error->is_object() ? cloudErrorFrom(*error) : unreadable());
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
    auto token = tokens_();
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
