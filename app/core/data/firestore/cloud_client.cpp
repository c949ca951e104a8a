/*
 * Serves reads, writes, transactions and listeners for one device, from a DocumentService while
 * the link is online and, for reads and listeners, from an in-memory cache while it is not.
 * References forward to the client, which checks that it is usable, waits for link hops around the
 * service call and stores read answers in the cache; a commit leaves the cache as it is. Listeners
 * start on a later event-loop turn, move between service and cache when connectivity changes, and
 * hand out snapshots through posted callbacks.
 */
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

// Marks of a server listener whose listen() has not returned yet.
constexpr int kStartingListener = -1;
// listen() can call back before it has returned an id, so a stop in that window has nothing to
// give to unlisten(). This mark leaves that to refreshListener(). The service's own ids must
// differ from both marks.
constexpr int kStoppedWhileStarting = -2;

// Runs `work` on a later turn of the event loop, as a message from the network would arrive.
void post(std::function<void()> work) {
  // The queued connection defers the work even on the same thread, so a listener's callback does
  // not run inside the call that caused it. It needs a living QCoreApplication and a running event
  // loop.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

}  // namespace

// Held by the listener table and by posted callbacks alike, so it can outlive its removal from the
// table. `active` is what tells a late callback that the listener is over.
struct CloudClient::Listener {
  int id = 0;
  bool active = true;
  std::optional<QuerySpec> query;  // none: a document listener
  ResourcePath path;
  DocumentListener onDocument;
  QueryListener onQuery;
  ListenerErrorHandler onError;
  MetadataChanges metadata = MetadataChanges::exclude;
  // The server's listener while this one hears the server (none: answered from the cache).
  std::optional<int> serverListener;
  // The last snapshot handed out (to tell whether the next one says anything new).
  std::optional<DocumentSnapshot> lastDocument;
  std::optional<QuerySnapshot> lastQuery;
};

std::shared_ptr<CloudClient> CloudClient::create(std::shared_ptr<DocumentStore> server,
                                                 std::shared_ptr<NetworkLink> link, AuthSource auth) {
  return create(InProcessDocumentService::create(std::move(server), std::move(auth)), std::move(link));
}

std::shared_ptr<CloudClient> CloudClient::create(std::shared_ptr<DocumentService> server,
                                                 std::shared_ptr<NetworkLink> link) {
  // The constructor is private, so make_shared cannot reach it. The watch is set up here and not
  // in the constructor, because a weak pointer needs the shared owner to exist first.
  std::shared_ptr<CloudClient> client(new CloudClient(std::move(server), std::move(link)));
  std::weak_ptr<CloudClient> weak = client;
  // The link holds this callback and the client holds the link; a strong pointer here would form a
  // cycle and the destructor would not run.
  client->linkWatch_ = client->link_->watch([weak](bool online) {
    if (auto self = weak.lock()) self->onConnectivity(online);
  });
  return client;
}

CloudClient::CloudClient(std::shared_ptr<DocumentService> server, std::shared_ptr<NetworkLink> link)
    : server_(std::move(server)), link_(std::move(link)) {}

CloudClient::~CloudClient() {
  // The service is shared and can outlive this client, so its listeners are ended explicitly.
  for (auto& [id, listener] : listeners_) stopServerListener(*listener);
  link_->unwatch(linkWatch_);
}

DocumentReference CloudClient::doc(std::string_view slashPath) { return doc(ResourcePath::parse(slashPath)); }
CollectionReference CloudClient::collection(std::string_view slashPath) {
  return collection(ResourcePath::parse(slashPath));
}

// The reference owns a share of the client, so the client lives at least as long as the references
// made from it.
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

// Known-missing marks go too, so a cache read of such a document then fails as unseen. Listeners
// are not told and keep their last snapshot for comparison.
void CloudClient::clearCache() { cache_.clear(); }

// The flag goes up first, so new calls and connectivity changes are turned away. Clearing `active`
// drops snapshots that are already posted. A read or write that has passed requireUsable() still
// runs to its end.
void CloudClient::terminate() {
  terminated_ = true;
  for (auto& [id, listener] : listeners_) {
    listener->active = false;
    stopServerListener(*listener);
  }
  listeners_.clear();
}

void CloudClient::cacheServerAnswer(const ResourcePath& path, const std::optional<ValueMap>& data) {
  cache_[path] = data;
}

// Returns none both for a document never seen and for one known to be missing; `known` tells them
// apart, false for the first and true for the second. Callers that do not care pass null.
std::optional<ValueMap> CloudClient::cached(const ResourcePath& path, bool* known) const {
  const auto it = cache_.find(path);
  if (known) *known = it != cache_.end();
  return it == cache_.end() ? std::nullopt : it->second;
}

std::vector<std::pair<ResourcePath, ValueMap>> CloudClient::cachedQuery(const QuerySpec& spec) const {
  std::vector<std::pair<ResourcePath, ValueMap>> found;
  // Relies on the path order keeping everything under the collection together, starting at
  // lower_bound. The prefix test ends the walk, covers() decides whether a path belongs to the
  // query, and entries known to be missing are skipped.
  for (auto it = cache_.lower_bound(spec.collection); it != cache_.end() && spec.collection.isPrefixOf(it->first); ++it)
    if (spec.covers(it->first) && it->second && spec.matches(*it->second)) found.emplace_back(it->first, *it->second);
  // Sorting and limiting come after the filter, so documents that do not match take no place
  // within the limit.
  spec.sortAndLimit(found);
  return found;
}

QCoro::Task<DocumentSnapshot> CloudClient::getDocument(ResourcePath path, Source source) {
  // Keeps the client alive across the suspensions below, even if the caller drops its last
  // pointer.
  auto self = shared_from_this();
  // Thrown inside the coroutine, so the caller gets the error when it awaits the task.
  requireUsable();
  co_await link_->hop();
  // The link is looked at after the hop: a standard read that starts online and loses the link on
  // the way is answered from the cache. A server read skips this branch and fails in
  // requireOnline() below.
  if (source == Source::cache || (source == Source::standard && !link_->online())) {
    bool known = false;
    auto data = cached(path, &known);
    // Only a document never seen fails; one known to be missing gives a snapshot without data.
    if (!known) throw unavailable("the document is not in this device's cache.");
    co_return DocumentSnapshot(path, std::move(data), SnapshotMetadata{true, false});
  }
  link_->requireOnline();
  auto read = server_->read(path);
  const StoredVersion stored = co_await std::move(read);
  co_await link_->hop();
  // An answer that did not reach the device must not enter the cache, so this check comes before
  // the store.
  if (!link_->online()) throw unavailable("the answer was lost.");
  cacheServerAnswer(path, stored.data);
  co_return DocumentSnapshot(path, stored.data, SnapshotMetadata{false, false});
}

QCoro::Task<QuerySnapshot> CloudClient::runQuery(QuerySpec spec, Source source) {
  auto self = shared_from_this();
  requireUsable();
  co_await link_->hop();
  std::vector<DocumentSnapshot> documents;
  // Same choice of source as in getDocument(), but a query with no cached matches gives an empty
  // snapshot instead of an error.
  if (source == Source::cache || (source == Source::standard && !link_->online())) {
    for (auto& [path, data] : cachedQuery(spec)) documents.emplace_back(path, std::move(data), SnapshotMetadata{true, false});
    co_return QuerySnapshot(std::move(documents), SnapshotMetadata{true, false});
  }
  link_->requireOnline();
  auto run = server_->query(spec);
  auto found = co_await std::move(run);
  co_await link_->hop();
  if (!link_->online()) throw unavailable("the answer was lost.");
  for (auto& [path, data] : found) {
    // Must come before the next line, which moves the data out.
    cacheServerAnswer(path, data);
    documents.emplace_back(path, std::move(data), SnapshotMetadata{false, false});
  }
  co_return QuerySnapshot(std::move(documents), SnapshotMetadata{false, false});
}

QCoro::Task<void> CloudClient::commit(WriteList writes) {
  auto self = shared_from_this();
  requireUsable();
  link_->requireOnline();
  co_await link_->hop();
  // Asked again because the link can drop during the hop. Up to here nothing has been sent, so the
  // failure means that nothing was written.
  link_->requireOnline();
  // The empty map stands for no read versions: a plain write does not depend on earlier reads.
  auto commit = server_->commit(std::move(writes), {});
  co_await std::move(commit);
  const bool lost = link_->takeLostCommitAnswer();
  co_await link_->hop();
  // By now the server has accepted the write, so "unavailable" from here does not mean it failed.
  // A caller that tries again may apply it twice.
  if (lost || !link_->online()) throw unavailable("the answer to the write was lost.");
}

// Reads from the server alone, since a cached answer carries no version to check at commit.
// `versions` belongs to the caller and must outlive the task.
QCoro::Task<DocumentSnapshot> CloudClient::transactionRead(ResourcePath path,
                                                           std::map<ResourcePath, std::int64_t>* versions) {
  auto self = shared_from_this();
  requireUsable();
  link_->requireOnline();
  co_await link_->hop();
  link_->requireOnline();
  auto read = server_->read(path);
  const StoredVersion stored = co_await std::move(read);
  // emplace leaves an existing entry alone: reads at versions 3 and then 5 keep 3, and the commit
  // is sent with 3.
  versions->emplace(path, stored.version);  // the first read of a document is the one that counts
  co_await link_->hop();
  if (!link_->online()) throw unavailable("the answer was lost.");
  cacheServerAnswer(path, stored.data);
  co_return DocumentSnapshot(path, stored.data, SnapshotMetadata{false, false});
}

QCoro::Task<void> CloudClient::runTransactionAttempts(std::function<QCoro::Task<void>(Transaction&)> body,
                                                      TransactionOptions options) {
  auto self = shared_from_this();
  requireUsable();
  // Set once for all attempts together, on the monotonic clock, so a change of the wall clock does
  // not move it. It is checked only between steps: a body that is still running is not cut short.
  const std::int64_t deadline = Clock::current().monotonicMillis() + options.timeout.count();
  const auto checkDeadline = [deadline] {
    if (Clock::current().monotonicMillis() > deadline)
      throw CloudException("deadline-exceeded", "The transaction did not finish in time.");
  };
  for (int attempt = 1;; ++attempt) {
    link_->requireOnline();
    // A fresh transaction drops the reads and writes of the attempt before. It lives for this turn
    // of the loop only, so the body must not keep the reference.
    Transaction transaction(self);
    co_await body(transaction);
    checkDeadline();
    link_->requireOnline();
    co_await link_->hop();
    link_->requireOnline();
    checkDeadline();
    // With maxAttempts 3, attempts 1 and 2 may lose the race and go round again at once, while
    // attempt 3 counts as the last and throws its "aborted".
    auto commit = commitUnlessContended(transaction, attempt >= options.maxAttempts);
    if (!co_await std::move(commit)) continue;
    // There is no deadline check from here on: the commit has landed, and a late answer must not
    // be reported as a time-out.
    const bool lost = link_->takeLostCommitAnswer();
    co_await link_->hop();
    if (lost || !link_->online()) throw unavailable("the answer to the transaction was lost.");
    co_return;
  }
}

// Only "aborted" before the last attempt becomes false. Any other CloudException, or "aborted" on
// the last attempt, is kept and thrown again after the handler; exceptions of other types pass
// straight through.
QCoro::Task<bool> CloudClient::commitUnlessContended(const Transaction& transaction, bool lastAttempt) {
  auto self = shared_from_this();
  std::exception_ptr failure;
  try {
    auto commit = server_->commit(transaction.writes(), transaction.readVersions());
    co_await std::move(commit);
    co_return true;
  } catch (const CloudException& error) {
    if (error.code() != "aborted" || lastAttempt) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return false;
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
  // The registration does not keep the client alive, and stopping after the client is gone does
  // nothing.
  std::weak_ptr<CloudClient> weak = weak_from_this();
  return ListenerRegistration([weak, id] {
    if (auto self = weak.lock()) self->removeListener(id);
  });
}

ListenerRegistration CloudClient::listenQuery(QuerySpec spec, QueryListener onNext, ListenerErrorHandler onError,
                                              MetadataChanges metadata) {
  requireUsable();
  auto listener = std::make_shared<Listener>();
  // Copied before the next line moves the spec away.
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
  // Ids start at 1 and are not used again, so an old registration cannot remove a newer listener.
  listener->id = ++nextListener_;
  listeners_.emplace(listener->id, listener);
  // The first answer arrives like any other: later, from the server while online.
  std::weak_ptr<CloudClient> weak = weak_from_this();
  // Deferred so that the caller holds its registration before the first answer. The link is read
  // at that later time, and a listener removed in between is skipped.
  post([weak, listener] {
    if (auto self = weak.lock(); self && listener->active) self->refreshListener(listener, self->link_->online());
  });
  return listener->id;
}

void CloudClient::removeListener(int id) {
  const auto it = listeners_.find(id);
  // A registration may be stopped after an error or terminate() has already removed its listener.
  if (it == listeners_.end()) return;
  it->second->active = false;
  stopServerListener(*it->second);
  listeners_.erase(it);
}

// Handles three states: starting (marked, and ended by refreshListener() once the id is known),
// already marked, and running or none.
void CloudClient::stopServerListener(Listener& listener) {
  if (listener.serverListener == kStartingListener) {
    listener.serverListener = kStoppedWhileStarting;
    return;
  }
  if (listener.serverListener == kStoppedWhileStarting) return;
  // The id is cleared before the call, so a second stop, or one made from within unlisten(), finds
  // nothing left to end.
  if (const auto serverListener = std::exchange(listener.serverListener, std::nullopt))
    server_->unlisten(*serverListener);
}

void CloudClient::deliverError(const std::shared_ptr<Listener>& listener, std::exception_ptr error) {
  // A failed listener is over: it hears nothing more.
  removeListener(listener->id);
  // Unlike snapshots, the error is posted without testing `active`: the removal above has just
  // cleared it, and the handler would not be called.
  post([listener, error] {
    if (listener->onError) listener->onError(error);
  });
}

// Online, the listener hears the server's answers as they come (the first may come at once);
// offline, it is answered from the cache and the server's listener stops.
void CloudClient::refreshListener(const std::shared_ptr<Listener>& listener, bool fromServer) {
  if (!listener->active) return;
  if (!fromServer) {
    stopServerListener(*listener);
    // A document the cache has never seen is delivered as missing here, whereas getDocument()
    // throws for it.
    if (listener->query) deliverQuery(listener, cachedQuery(*listener->query), false);
    else deliverDocument(listener, cached(listener->path, nullptr), false);
    return;
  }
  // Already listening or starting, so repeated online notices do not open a second server
  // listener.
  if (listener->serverListener) return;
  // The service keeps these callbacks, so they hold weak pointers; strong ones would keep the
  // client and the listener alive through the service.
  std::weak_ptr<CloudClient> weak = weak_from_this();
  const std::weak_ptr<Listener> weakListener = listener;
  DocumentService::ListenCallbacks callbacks;
  callbacks.document = [weak, weakListener](std::optional<ValueMap> data) {
    const auto self = weak.lock();
    const auto target = weakListener.lock();
    if (self && target && target->active) self->deliverDocument(target, std::move(data), true);
  };
  callbacks.query = [weak, weakListener](FoundDocuments found) {
    const auto self = weak.lock();
    const auto target = weakListener.lock();
    if (self && target && target->active) self->deliverQuery(target, std::move(found), true);
  };
  callbacks.error = [weak, weakListener](std::exception_ptr error) {
    const auto self = weak.lock();
    const auto target = weakListener.lock();
    if (!self || !target || !target->active) return;
    // Without this, the removal in deliverError() would call unlisten() for a listener that has
    // already ended.
    target->serverListener.reset();  // the server's listener is over already
    self->deliverError(target, error);
  };
  // Marked before it starts, so answers that arrive before listen() returns see a live listener.
  listener->serverListener = kStartingListener;
  const int id = server_->listen(listener->path, listener->query, std::move(callbacks));
  if (listener->serverListener != kStartingListener) {
    // Ended while starting: by its own error (the server holds nothing) or by its owner.
    if (listener->serverListener == kStoppedWhileStarting) {
      listener->serverListener.reset();
      server_->unlisten(id);
    }
    return;
  }
  listener->serverListener = id;
}

void CloudClient::deliverQuery(const std::shared_ptr<Listener>& listener, FoundDocuments found, bool fromServer) {
  const SnapshotMetadata metadata{!fromServer, false};
  // Stored before the loop below moves the data into the snapshots.
  if (fromServer)
    for (const auto& [path, data] : found) cacheServerAnswer(path, data);
  std::vector<DocumentSnapshot> documents;
  for (auto& [path, data] : found) documents.emplace_back(path, std::move(data), metadata);
  QuerySnapshot snapshot(std::move(documents), metadata);
  // Compares paths and data position by position, so the same documents in another order count as
  // a change. Without an earlier snapshot the result is false, and a first empty answer is still
  // delivered.
  const bool sameDocuments = listener->lastQuery && [&] {
    const auto& before = listener->lastQuery->documents();
    if (before.size() != snapshot.size()) return false;
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i].path() != snapshot.documents()[i].path() || before[i].data() != snapshot.documents()[i].data())
        return false;
    return true;
  }();
  // With MetadataChanges::exclude, going offline with the same documents stays silent; otherwise
  // the switch of fromCache from false to true is reported.
  if (sameDocuments && (listener->lastQuery->metadata() == metadata || listener->metadata == MetadataChanges::exclude))
    return;
  // Recorded when posted, not when delivered, so two equal answers within one turn of the event
  // loop give one callback.
  listener->lastQuery = snapshot;
  post([listener, snapshot] {
    // Tested again because the listener may be removed between posting and running.
    if (listener->active && listener->onQuery) listener->onQuery(snapshot);
  });
}

void CloudClient::deliverDocument(const std::shared_ptr<Listener>& listener, std::optional<ValueMap> data,
                                  bool fromServer) {
  const SnapshotMetadata metadata{!fromServer, false};
  if (fromServer) cacheServerAnswer(listener->path, data);
  DocumentSnapshot snapshot(listener->path, std::move(data), metadata);
  // Two missing answers have equal data, so a document that stays missing is reported once; the
  // first answer always goes out because there is nothing to compare it with.
  if (listener->lastDocument && listener->lastDocument->data() == snapshot.data() &&
      (listener->lastDocument->metadata() == metadata || listener->metadata == MetadataChanges::exclude))
    return;
  listener->lastDocument = snapshot;
  post([listener, snapshot] {
    if (listener->active && listener->onDocument) listener->onDocument(snapshot);
  });
}

void CloudClient::onConnectivity(bool online) {
  if (terminated_) return;
  // A copy, because refreshing can end a listener with an error and erase it from the table during
  // the loop. Those already removed are skipped by the `active` test in refreshListener().
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) refreshListener(listener, online);
}

// ---- references -------------------------------------------------------------------------------

DocumentReference::DocumentReference(std::shared_ptr<CloudClient> client, ResourcePath path)
    : client_(std::move(client)), path_(std::move(path)) {}

// A document path has an even number of segments, so one fewer or one more is a collection:
// "businesses/abc" has 2, its parent 1 and a child 3.
CollectionReference DocumentReference::parent() const { return CollectionReference(client_, path_.parent()); }
CollectionReference DocumentReference::collection(std::string_view id) const {
  return CollectionReference(client_, path_.child(id));
}

namespace {
// Moved in: a braced list would copy the document.
WriteList oneWrite(WriteOperation::Kind kind, const ResourcePath& path, ValueMap data) {
  WriteList writes;
  writes.push_back(WriteOperation{kind, path, std::move(data)});
  return writes;
}
}  // namespace

// Not a coroutine itself: the path is copied into the client's task, which also holds the client,
// so a temporary reference may go away while the read is pending. The writes below work the same
// way.
QCoro::Task<DocumentSnapshot> DocumentReference::get(Source source) const { return client_->getDocument(path_, source); }
QCoro::Task<void> DocumentReference::set(ValueMap data) const {
  return client_->commit(oneWrite(WriteOperation::Kind::set, path_, std::move(data)));
}
QCoro::Task<void> DocumentReference::merge(ValueMap data) const {
  return client_->commit(oneWrite(WriteOperation::Kind::merge, path_, std::move(data)));
}
QCoro::Task<void> DocumentReference::update(ValueMap data) const {
  return client_->commit(oneWrite(WriteOperation::Kind::update, path_, std::move(data)));
}
QCoro::Task<void> DocumentReference::remove() const {
  // A removal carries no fields, so its data stays empty.
  return client_->commit(oneWrite(WriteOperation::Kind::remove, path_, {}));
}
ListenerRegistration DocumentReference::listen(DocumentListener onNext, ListenerErrorHandler onError,
                                               MetadataChanges metadata) const {
  return client_->listenDocument(path_, std::move(onNext), std::move(onError), metadata);
}

}  // namespace quorvel::cloud
