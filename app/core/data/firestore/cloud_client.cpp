#include "core/data/firestore/cloud_client.h"

#include "core/data/firestore/document_store.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quorvel::cloud {
namespace {

CloudException unavailable(const std::string& what) {
  return CloudException("unavailable", "The service is currently unavailable: " + what);
}

// Runs `work` on a later turn of the event loop, as a message from the network would arrive.
void post(std::function<void()> work) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

}  // namespace

struct CloudClient::Listener {
  int id = 0;
  bool active = true;
  std::optional<QuerySpec> query;  // none: a document listener
  ResourcePath path;
  DocumentListener onDocument;
  QueryListener onQuery;
  ListenerErrorHandler onError;
  MetadataChanges metadata = MetadataChanges::exclude;
  // The last snapshot handed out (to tell whether the next one says anything new).
  std::optional<DocumentSnapshot> lastDocument;
  std::optional<QuerySnapshot> lastQuery;
};

std::shared_ptr<CloudClient> CloudClient::create(std::shared_ptr<DocumentStore> server,
                                                 std::shared_ptr<NetworkLink> link, AuthSource auth) {
  std::shared_ptr<CloudClient> client(new CloudClient(std::move(server), std::move(link), std::move(auth)));
  std::weak_ptr<CloudClient> weak = client;
  client->storeWatch_ = client->server_->watch(DocumentStore::Watcher{
      [weak](const std::set<ResourcePath>& changed) {
        if (auto self = weak.lock()) self->onCommitted(changed);
      },
      [weak](const ResourcePath& prefix, const std::string& code) {
        if (auto self = weak.lock()) self->onListenersBroken(prefix, code);
      }});
  client->linkWatch_ = client->link_->watch([weak](bool online) {
    if (auto self = weak.lock()) self->onConnectivity(online);
  });
  return client;
}

CloudClient::CloudClient(std::shared_ptr<DocumentStore> server, std::shared_ptr<NetworkLink> link, AuthSource auth)
    : server_(std::move(server)), link_(std::move(link)), auth_(std::move(auth)) {}

CloudClient::~CloudClient() {
  server_->unwatch(storeWatch_);
  link_->unwatch(linkWatch_);
}

DocumentReference CloudClient::doc(std::string_view slashPath) { return doc(ResourcePath::parse(slashPath)); }
CollectionReference CloudClient::collection(std::string_view slashPath) {
  return collection(ResourcePath::parse(slashPath));
}

DocumentReference CloudClient::doc(const ResourcePath& path) {
  if (!path.isDocument()) throw CloudException("invalid-argument", "Not a document path: " + path.toString());
  return DocumentReference(shared_from_this(), path);
}

CollectionReference CloudClient::collection(const ResourcePath& path) {
  if (!path.isCollection()) throw CloudException("invalid-argument", "Not a collection path: " + path.toString());
  return CollectionReference(shared_from_this(), path);
}

WriteBatch CloudClient::batch() { return WriteBatch(shared_from_this()); }

void CloudClient::requireUsable() const {
  if (terminated_) throw CloudException("failed-precondition", "The client has already been terminated.");
}

MaybeAuth CloudClient::currentAuth() const { return auth_ ? auth_() : std::nullopt; }

void CloudClient::clearCache() { cache_.clear(); }

void CloudClient::terminate() {
  terminated_ = true;
  for (auto& [id, listener] : listeners_) listener->active = false;
  listeners_.clear();
}

void CloudClient::cacheServerAnswer(const ResourcePath& path, const std::optional<ValueMap>& data) {
  cache_[path] = data;
}

std::optional<ValueMap> CloudClient::cached(const ResourcePath& path, bool* known) const {
  const auto it = cache_.find(path);
  if (known) *known = it != cache_.end();
  return it == cache_.end() ? std::nullopt : it->second;
}

std::vector<std::pair<ResourcePath, ValueMap>> CloudClient::cachedQuery(const QuerySpec& spec) const {
  std::vector<std::pair<ResourcePath, ValueMap>> found;
  for (auto it = cache_.lower_bound(spec.collection); it != cache_.end() && spec.collection.isPrefixOf(it->first); ++it)
    if (spec.covers(it->first) && it->second && spec.matches(*it->second)) found.emplace_back(it->first, *it->second);
  spec.sortAndLimit(found);
  return found;
}

QCoro::Task<DocumentSnapshot> CloudClient::getDocument(ResourcePath path, Source source) {
  auto self = shared_from_this();
  requireUsable();
  co_await networkHop();
  if (source == Source::cache || (source == Source::standard && !link_->online())) {
    bool known = false;
    auto data = cached(path, &known);
    if (!known) throw unavailable("the document is not in this device's cache.");
    co_return DocumentSnapshot(path, std::move(data), SnapshotMetadata{true, false});
  }
  link_->requireOnline();
  const StoredVersion stored = server_->read(path, currentAuth());
  co_await networkHop();
  if (!link_->online()) throw unavailable("the answer was lost.");
  cacheServerAnswer(path, stored.data);
  co_return DocumentSnapshot(path, stored.data, SnapshotMetadata{false, false});
}

QCoro::Task<QuerySnapshot> CloudClient::runQuery(QuerySpec spec, Source source) {
  auto self = shared_from_this();
  requireUsable();
  co_await networkHop();
  std::vector<DocumentSnapshot> documents;
  if (source == Source::cache || (source == Source::standard && !link_->online())) {
    for (auto& [path, data] : cachedQuery(spec)) documents.emplace_back(path, std::move(data), SnapshotMetadata{true, false});
    co_return QuerySnapshot(std::move(documents), SnapshotMetadata{true, false});
  }
  link_->requireOnline();
  auto found = server_->query(spec, currentAuth());
  co_await networkHop();
  if (!link_->online()) throw unavailable("the answer was lost.");
  for (auto& [path, data] : found) {
    cacheServerAnswer(path, data);
    documents.emplace_back(path, std::move(data), SnapshotMetadata{false, false});
  }
  co_return QuerySnapshot(std::move(documents), SnapshotMetadata{false, false});
}

QCoro::Task<void> CloudClient::commit(WriteList writes) {
  auto self = shared_from_this();
  requireUsable();
  link_->requireOnline();
  co_await networkHop();
  link_->requireOnline();
  server_->commit(writes, currentAuth());
  const bool lost = link_->takeLostCommitAnswer();
  co_await networkHop();
  if (lost || !link_->online()) throw unavailable("the answer to the write was lost.");
}

QCoro::Task<DocumentSnapshot> CloudClient::transactionRead(ResourcePath path,
                                                           std::map<ResourcePath, std::int64_t>* versions) {
  auto self = shared_from_this();
  requireUsable();
  link_->requireOnline();
  co_await networkHop();
  link_->requireOnline();
  const StoredVersion stored = server_->read(path, currentAuth());
  versions->emplace(path, stored.version);  // the first read of a document is the one that counts
  co_await networkHop();
  if (!link_->online()) throw unavailable("the answer was lost.");
  cacheServerAnswer(path, stored.data);
  co_return DocumentSnapshot(path, stored.data, SnapshotMetadata{false, false});
}

QCoro::Task<void> CloudClient::runTransactionAttempts(std::function<QCoro::Task<void>(Transaction&)> body,
                                                      TransactionOptions options) {
  auto self = shared_from_this();
  requireUsable();
  const std::int64_t deadline = Clock::current().monotonicMillis() + options.timeout.count();
  const auto checkDeadline = [deadline] {
    if (Clock::current().monotonicMillis() > deadline)
      throw CloudException("deadline-exceeded", "The transaction did not finish in time.");
  };
  for (int attempt = 1;; ++attempt) {
    link_->requireOnline();
    Transaction transaction(self);
    co_await body(transaction);
    checkDeadline();
    link_->requireOnline();
    co_await networkHop();
    link_->requireOnline();
    checkDeadline();
    if (!commitUnlessContended(transaction, attempt >= options.maxAttempts)) continue;
    const bool lost = link_->takeLostCommitAnswer();
    co_await networkHop();
    if (lost || !link_->online()) throw unavailable("the answer to the transaction was lost.");
    co_return;
  }
}

bool CloudClient::commitUnlessContended(const Transaction& transaction, bool lastAttempt) {
  try {
    server_->commit(transaction.writes(), currentAuth(), transaction.readVersions());
    return true;
  } catch (const CloudException& error) {
    if (error.code() != "aborted" || lastAttempt) throw;
    return false;
  }
}

// ---- listeners --------------------------------------------------------------------------------

ListenerRegistration CloudClient::listenDocument(ResourcePath path, DocumentListener onNext,
                                                 ListenerErrorHandler onError, MetadataChanges metadata) {
  requireUsable();
  auto listener = std::make_shared<Listener>();
  listener->path = std::move(path);
  listener->onDocument = std::move(onNext);
  listener->onError = std::move(onError);
  listener->metadata = metadata;
  const int id = addListener(listener);
  std::weak_ptr<CloudClient> weak = weak_from_this();
  return ListenerRegistration([weak, id] {
    if (auto self = weak.lock()) self->removeListener(id);
  });
}

ListenerRegistration CloudClient::listenQuery(QuerySpec spec, QueryListener onNext, ListenerErrorHandler onError,
                                              MetadataChanges metadata) {
  requireUsable();
  auto listener = std::make_shared<Listener>();
  listener->path = spec.collection;
  listener->query = std::move(spec);
  listener->onQuery = std::move(onNext);
  listener->onError = std::move(onError);
  listener->metadata = metadata;
  const int id = addListener(listener);
  std::weak_ptr<CloudClient> weak = weak_from_this();
  return ListenerRegistration([weak, id] {
    if (auto self = weak.lock()) self->removeListener(id);
  });
}

int CloudClient::addListener(std::shared_ptr<Listener> listener) {
  listener->id = ++nextListener_;
  listeners_.emplace(listener->id, listener);
  // The first answer arrives like any other: later, from the server while online.
  std::weak_ptr<CloudClient> weak = weak_from_this();
  post([weak, listener] {
    if (auto self = weak.lock(); self && listener->active) self->refreshListener(listener, self->link_->online());
  });
  return listener->id;
}

void CloudClient::removeListener(int id) {
  const auto it = listeners_.find(id);
  if (it == listeners_.end()) return;
  it->second->active = false;
  listeners_.erase(it);
}

void CloudClient::deliverError(const std::shared_ptr<Listener>& listener, std::exception_ptr error) {
  // A failed listener is over: it hears nothing more.
  removeListener(listener->id);
  post([listener, error] {
    if (listener->onError) listener->onError(error);
  });
}

void CloudClient::refreshListener(const std::shared_ptr<Listener>& listener, bool fromServer) {
  if (!listener->active) return;
  const SnapshotMetadata metadata{!fromServer, false};
  if (listener->query) {
    std::vector<std::pair<ResourcePath, ValueMap>> found;
    if (fromServer) {
      try {
        server_->checkListen(listener->path, listener->query, currentAuth());
        found = server_->adminQuery(*listener->query);
      } catch (...) {
        deliverError(listener, std::current_exception());
        return;
      }
      for (const auto& [path, data] : found) cacheServerAnswer(path, data);
    } else {
      found = cachedQuery(*listener->query);
    }
    std::vector<DocumentSnapshot> documents;
    for (auto& [path, data] : found) documents.emplace_back(path, std::move(data), metadata);
    QuerySnapshot snapshot(std::move(documents), metadata);
    const bool sameDocuments = listener->lastQuery && [&] {
      const auto& before = listener->lastQuery->documents();
      if (before.size() != snapshot.size()) return false;
      for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i].path() != snapshot.documents()[i].path() || before[i].data() != snapshot.documents()[i].data())
          return false;
      return true;
    }();
    if (sameDocuments && (listener->lastQuery->metadata() == metadata || listener->metadata == MetadataChanges::exclude))
      return;
    listener->lastQuery = snapshot;
    post([listener, snapshot] {
      if (listener->active && listener->onQuery) listener->onQuery(snapshot);
    });
    return;
  }
  std::optional<ValueMap> data;
  if (fromServer) {
    try {
      server_->checkListen(listener->path, std::nullopt, currentAuth());
      data = server_->adminRead(listener->path).data;
    } catch (...) {
      deliverError(listener, std::current_exception());
      return;
    }
    cacheServerAnswer(listener->path, data);
  } else {
    data = cached(listener->path, nullptr);
  }
  DocumentSnapshot snapshot(listener->path, std::move(data), metadata);
  if (listener->lastDocument && listener->lastDocument->data() == snapshot.data() &&
      (listener->lastDocument->metadata() == metadata || listener->metadata == MetadataChanges::exclude))
    return;
  listener->lastDocument = snapshot;
  post([listener, snapshot] {
    if (listener->active && listener->onDocument) listener->onDocument(snapshot);
  });
}

void CloudClient::onCommitted(const std::set<ResourcePath>& changed) {
  if (!link_->online() || terminated_) return;
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    // No paths: the server cannot tell what changed, so every listener reads again.
    const bool touched = changed.empty() || std::any_of(changed.begin(), changed.end(), [&](const ResourcePath& path) {
      return listener->query ? listener->query->covers(path) : listener->path == path;
    });
    // A commit can also change who may read (a member record), so every live listener of a
    // restaurant is checked again when anything under it changed.
    const bool rulesMayHaveChanged = std::any_of(changed.begin(), changed.end(), [&](const ResourcePath& path) {
      return path.length() >= 4 && path.segments()[0] == "businesses" && path.segments()[2] == "members" &&
             listener->path.length() >= 2 && listener->path.segments()[0] == "businesses" &&
             listener->path.segments()[1] == path.segments()[1];
    });
    if (touched || rulesMayHaveChanged) refreshListener(listener, true);
  }
}

void CloudClient::onListenersBroken(const ResourcePath& prefix, const std::string& code) {
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners)
    if (prefix.isPrefixOf(listener->path))
      deliverError(listener, std::make_exception_ptr(CloudException(code, code == "permission-denied"
                                                                               ? "Missing or insufficient permissions."
                                                                               : "The listener was interrupted.")));
}

void CloudClient::onConnectivity(bool online) {
  if (terminated_) return;
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) refreshListener(listener, online);
}

// ---- references -------------------------------------------------------------------------------

DocumentReference::DocumentReference(std::shared_ptr<CloudClient> client, ResourcePath path)
    : client_(std::move(client)), path_(std::move(path)) {}

CollectionReference DocumentReference::parent() const { return CollectionReference(client_, path_.parent()); }
CollectionReference DocumentReference::collection(std::string_view id) const {
  return CollectionReference(client_, path_.child(id));
}

QCoro::Task<DocumentSnapshot> DocumentReference::get(Source source) const { return client_->getDocument(path_, source); }
QCoro::Task<void> DocumentReference::set(ValueMap data) const {
  return client_->commit({WriteOperation{WriteOperation::Kind::set, path_, std::move(data)}});
}
QCoro::Task<void> DocumentReference::merge(ValueMap data) const {
  return client_->commit({WriteOperation{WriteOperation::Kind::merge, path_, std::move(data)}});
}
QCoro::Task<void> DocumentReference::update(ValueMap data) const {
  return client_->commit({WriteOperation{WriteOperation::Kind::update, path_, std::move(data)}});
}
QCoro::Task<void> DocumentReference::remove() const {
  return client_->commit({WriteOperation{WriteOperation::Kind::remove, path_, {}}});
}
ListenerRegistration DocumentReference::listen(DocumentListener onNext, ListenerErrorHandler onError,
                                               MetadataChanges metadata) const {
  return client_->listenDocument(path_, std::move(onNext), std::move(onError), metadata);
}

}  // namespace quorvel::cloud
