/*
 * Answers a device's reads, queries, commits and listeners straight from a document store in the
 * same process. Each request asks for the current account anew. Listeners sit in a map by id; a
 * commit reported by the store makes the affected ones check their access and read again, and a
 * failure removes a listener before it is told. Callbacks run inside these calls and may add or
 * end listeners, so membership in the map decides whether a listener is still live.
 */
#include "core/data/firestore/document_service.h"

#include "core/data/firestore/document_store.h"
#include "core/errors/error_types.h"

namespace quorvel::cloud {

// A change to businesses/b1/members/u1 affects listeners at or below businesses/b1, such as
// businesses/b1/orders, but none under businesses/b2. The length tests come first because they
// guard the indexing.
bool commitMayChangeListenerRules(const ResourcePath& changed, const ResourcePath& listened) {
  return changed.length() >= 4 && changed.segments()[0] == "businesses" && changed.segments()[2] == "members" &&
         listened.length() >= 2 && listened.segments()[0] == "businesses" &&
         listened.segments()[1] == changed.segments()[1];
}

// Without a query this listens to the document at `path`; with one, `path` still serves the access
// check and the matching by prefix.
struct InProcessDocumentService::Listener {
  int id = 0;
  ResourcePath path;
  std::optional<QuerySpec> query;
  ListenCallbacks callbacks;
};

// The watch is set here and not in the constructor, because a weak pointer needs the finished
// shared owner. Held weakly, the service is not kept alive by its own watch, and its destructor
// can end that watch.
std::shared_ptr<InProcessDocumentService> InProcessDocumentService::create(std::shared_ptr<DocumentStore> store,
                                                                           std::function<MaybeAuth()> auth) {
  std::shared_ptr<InProcessDocumentService> service(new InProcessDocumentService(std::move(store), std::move(auth)));
  std::weak_ptr<InProcessDocumentService> weak = service;
  service->storeWatch_ = service->store_->watch(DocumentStore::Watcher{
      [weak](const std::set<ResourcePath>& changed) {
        if (auto self = weak.lock()) self->onCommitted(changed);
      },
      [weak](const ResourcePath& prefix, const std::string& code) {
        if (auto self = weak.lock()) self->onListenersBroken(prefix, code);
      },
      {}});
  return service;
}

InProcessDocumentService::InProcessDocumentService(std::shared_ptr<DocumentStore> store,
                                                   std::function<MaybeAuth()> auth)
    : store_(std::move(store)), auth_(std::move(auth)) {}

InProcessDocumentService::~InProcessDocumentService() { store_->unwatch(storeWatch_); }

// The answers are ready at once: the client puts the network's delay around them.
QCoro::Task<StoredVersion> InProcessDocumentService::read(ResourcePath document) {
  co_return store_->read(document, currentAuth());
}

QCoro::Task<FoundDocuments> InProcessDocumentService::query(QuerySpec spec) {
  co_return store_->query(spec, currentAuth());
}

QCoro::Task<void> InProcessDocumentService::commit(WriteList writes,
                                                   std::map<ResourcePath, std::int64_t> expectedVersions) {
  // What the store throws, such as a refused write, is carried by the task to whoever awaits it.
  store_->commit(writes, currentAuth(), expectedVersions);
  co_return;
}

int InProcessDocumentService::listen(ResourcePath document, std::optional<QuerySpec> query,
                                     ListenCallbacks callbacks) {
  auto listener = std::make_shared<Listener>();
  listener->id = ++nextListener_;
  listener->path = std::move(document);
  listener->query = std::move(query);
  listener->callbacks = std::move(callbacks);
  // Must come before refresh(), which ignores listeners that are not in the map. The first answer,
  // or the error that ends the listener, is therefore delivered before the caller has the id; the
  // id is returned even after a failure.
  listeners_.emplace(listener->id, listener);
  refresh(listener);
  return listener->id;
}

// An id that has already ended is ignored, so this may be called after the listener has failed.
void InProcessDocumentService::unlisten(int id) { listeners_.erase(id); }

void InProcessDocumentService::fail(const std::shared_ptr<Listener>& listener, std::exception_ptr error) {
  // A failed listener is over: it hears nothing more.
  listeners_.erase(listener->id);
  if (listener->callbacks.error) listener->callbacks.error(error);
}

void InProcessDocumentService::refresh(const std::shared_ptr<Listener>& listener) {
  if (!listeners_.count(listener->id)) return;
  if (listener->query) {
    FoundDocuments found;
    try {
      // Access is decided anew at each refresh with the account of that moment; the read after it
      // takes no account, so this check must stay in front.
      store_->checkListen(listener->path, listener->query, currentAuth());
      found = store_->adminQuery(*listener->query);
    } catch (...) {
      fail(listener, std::current_exception());
      return;
    }
    // Called outside the try block, so an exception from the callback itself is not taken for a
    // failed read.
    if (listener->callbacks.query) listener->callbacks.query(std::move(found));
    return;
  }
  std::optional<ValueMap> data;
  try {
    store_->checkListen(listener->path, std::nullopt, currentAuth());
    data = store_->adminRead(listener->path).data;
  } catch (...) {
    fail(listener, std::current_exception());
    return;
  }
  if (listener->callbacks.document) listener->callbacks.document(std::move(data));
}

void InProcessDocumentService::onCommitted(const std::set<ResourcePath>& changed) {
  // A copy, since callbacks may change the map during the loop; it also keeps each listener alive
  // while its callback runs. Listeners added meanwhile are not visited, as listen() has already
  // refreshed them.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (!listeners_.count(id)) continue;  // ended by an earlier listener's callback
    // No paths: the store cannot tell what changed, so every listener reads again.
    const bool touched = changed.empty() || std::any_of(changed.begin(), changed.end(), [&](const ResourcePath& path) {
      return listener->query ? listener->query->covers(path) : listener->path == path;
    });
    // A changed member record may take access away, so listeners of that business are refreshed
    // even when their own documents did not change; one that is now refused ends with the error.
    const bool rulesMayHaveChanged = std::any_of(changed.begin(), changed.end(), [&](const ResourcePath& path) {
      return commitMayChangeListenerRules(path, listener->path);
    });
    if (touched || rulesMayHaveChanged) refresh(listener);
  }
}

void InProcessDocumentService::onListenersBroken(const ResourcePath& prefix, const std::string& code) {
  // Copied for the same reason as in onCommitted. An empty prefix ends every listener, since it
  // matches each path.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners)
    if (listeners_.count(id) && prefix.isPrefixOf(listener->path))
      fail(listener, std::make_exception_ptr(CloudException(
                         code, code == "permission-denied" ? "Missing or insufficient permissions."
                                                           : "The listener was interrupted.")));
}

}  // namespace quorvel::cloud
