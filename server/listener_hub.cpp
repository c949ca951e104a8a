/*
 * Keeps listeners and the document or query views they share, and sends a listener a snapshot when
 * its view's encoded body changes. Store callbacks patch the cached views and queue listeners in
 * toDecide_ and toVerify_; one deferred flush then checks tokens, asks the rules again and sends,
 * in that order, so a listener that lost access is ended before new data goes out. readers_ leads
 * from a document to the listeners whose last decision read it, viewsAt_ from a path to the views
 * there. A send may call back into the hub, so the loops that send walk copies.
 */
#include "listener_hub.h"

#include "device_error.h"

#include "core/data/remote/messages.h"

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/document_store.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"

#include <QTimer>

namespace quorvel::cloudserver {

using cloud::ResourcePath;

// One cached result shared by the listeners asking for the same thing. It lives in views_ while it
// has members; the last drop removes it.
struct ListenerHub::View {
  std::string key;
  ResourcePath path;  // the document, or the query's collection
  std::optional<cloud::QuerySpec> query;
  std::optional<cloud::ValueMap> document;
  // Every document of the collection the query's filters match, whatever its order and limit.
  std::map<ResourcePath, cloud::ValueMap> matching;
  std::string body;  // the snapshot's "data" or "documents", as last sent
  // Set when the cached data may no longer agree with body; flush encodes again and clears it.
  bool dirty = false;
  std::set<Key> members;
};

struct ListenerHub::Listener {
  Key key;
  SendText send;
  std::optional<std::string> token;
  cloud::MaybeAuth auth;
  // Empty for a stranger, whom flush therefore never treats as expired.
  std::optional<Instant> expires;
  // The token was good once (it expired, or its session or account ended).
  bool tokenLapsed = false;
  // The paths its last successful decision read, mirrored in readers_; the two must change
  // together.
  std::set<ResourcePath> reads;
  std::shared_ptr<View> view;
};

// The watches are set here and not in the constructor because they need a weak pointer to a
// finished shared object. Holding it weakly keeps the stores' callbacks from keeping the hub
// alive.
std::shared_ptr<ListenerHub> ListenerHub::create(std::shared_ptr<cloud::CloudBackend> backend) {
  std::shared_ptr<ListenerHub> hub(new ListenerHub(std::move(backend)));
  const std::weak_ptr<ListenerHub> weak = hub;
  cloud::DocumentStore::Watcher watcher;
  watcher.committed = [weak](const std::set<ResourcePath>& changed) {
    if (const auto self = weak.lock()) self->onCommitted(changed);
  };
  watcher.written = [weak](const std::map<ResourcePath, std::optional<cloud::ValueMap>>& written) {
    if (const auto self = weak.lock()) self->onWritten(written);
  };
  hub->documentWatch_ = hub->backend_->documents()->watch(std::move(watcher));
  hub->accountWatch_ = hub->backend_->accounts()->watchAccounts([weak](const std::string& uid) {
    if (const auto self = weak.lock()) self->onAccountChanged(uid);
  });
  return hub;
}

ListenerHub::ListenerHub(std::shared_ptr<cloud::CloudBackend> backend) : backend_(std::move(backend)) {}

ListenerHub::~ListenerHub() {
  backend_->documents()->unwatch(documentWatch_);
  backend_->accounts()->unwatchAccounts(accountWatch_);
}

// Starts from a stranger, so a listener without a token, or with one that fails, keeps nothing of
// an earlier proof. Failures other than AuthException pass to the caller.
void ListenerHub::verify(Listener& listener) {
  listener.auth.reset();
  listener.expires.reset();
  listener.tokenLapsed = false;
  if (!listener.token) return;
  try {
    const auto verified = backend_->accounts()->verifyIdTokenSession(*listener.token);
    listener.auth = verified.auth;
    listener.expires = verified.expires;
  } catch (const AuthException& error) {
    // A forged token proves nobody: the rules then see a stranger. One that lapsed is told so,
    // and the device renews it.
    listener.tokenLapsed = error.code() != "invalid-id-token";
  }
}

// Returns if the listener may hear its view and throws if not. The reads are gathered apart and
// swapped in only after checkListen returns, so a refusal leaves the old ones in place for drop to
// clear.
void ListenerHub::decide(Listener& listener) {
  if (listener.tokenLapsed) throw CloudException("unauthenticated", kSessionExpired);
  std::set<ResourcePath> reads;
  const View& view = *listener.view;
  backend_->documents()->checkListen(view.path, view.query, listener.auth, &reads);
  // Must come before the assignment below: it finds the old readers_ entries through
  // listener.reads.
  forgetReads(listener);
  listener.reads = std::move(reads);
  for (const auto& path : listener.reads) readers_[path].insert(listener.key);
}

void ListenerHub::forgetReads(const Listener& listener) {
  for (const auto& path : listener.reads) {
    const auto found = readers_.find(path);
    if (found == readers_.end()) continue;
    found->second.erase(listener.key);
    // No empty set stays behind, so noteRead finding an entry means some listener depends on that
    // document.
    if (found->second.empty()) readers_.erase(found);
  }
}

std::shared_ptr<ListenerHub::View> ListenerHub::viewFor(const ResourcePath& document,
                                                        const std::optional<cloud::QuerySpec>& query) {
  // The prefix keeps a query's key and a document's key apart in the one map.
  const std::string key = query ? "q" + encodeQuery(*query).dump() : "d" + document.toString();
  if (const auto found = views_.find(key); found != views_.end()) return found->second;
  auto view = std::make_shared<View>();
  view->key = key;
  view->path = query ? query->collection : document;
  view->query = query;
  load(*view);
  // Entered only after load succeeded, so a failed read leaves no half-made view for the next
  // listener to join.
  views_.emplace(key, view);
  viewsAt_[view->path].insert(key);
  return view;
}

void ListenerHub::load(View& view) {
  const auto& documents = backend_->documents();
  if (view.query) {
    cloud::QuerySpec every = *view.query;
    // Without the limit, a change needs no new query. With limit 2 and matches A, B and C,
    // deleting A lets C move up from matching.
    every.limit.reset();
    view.matching.clear();
    for (auto& [path, data] : documents->adminQuery(every)) view.matching.emplace(path, std::move(data));
    std::vector<std::pair<ResourcePath, cloud::ValueMap>> found(view.matching.begin(), view.matching.end());
    // Works on a copy: matching stays whole and in path order, while the body gets the query's own
    // order and limit.
    view.query->sortAndLimit(found);
    view.body = encodeFoundDocuments(found).dump();
  } else {
    view.document = documents->adminRead(view.path).data;
    view.body = encodeDocumentData(view.document).dump();
  }
  view.dirty = false;
}

// Splices the encoded body into the envelope as text, so listeners with different ids share one
// encoding of the data.
std::string ListenerHub::snapshotText(const Listener& listener, const View& view) const {
  return R"({"v":)" + std::to_string(kProtocolVersion) + R"(,"event":"snapshot","listen":)" +
         std::to_string(listener.key.second) + (view.query ? R"(,"documents":)" : R"(,"data":)") + view.body + "}";
}

// Checks the token and the rules first, then joins or loads the shared view, registers the
// listener and sends its first snapshot before returning. The result says whether the token proved
// an account.
bool ListenerHub::listen(const void* owner, std::int64_t id, const ResourcePath& document,
                         const std::optional<cloud::QuerySpec>& query, const std::optional<std::string>& token,
                         SendText send) {
  const Key key{owner, id};
  if (listeners_.count(key)) throw FormatException("that listener id is in use");
  auto listener = std::make_shared<Listener>();
  listener->key = key;
  listener->send = std::move(send);
  listener->token = token;
  verify(*listener);
  // Decided on a view of its own until it is allowed, so a refused listener loads nothing.
  auto probe = std::make_shared<View>();
  probe->path = query ? query->collection : document;
  probe->query = query;
  listener->view = probe;
  decide(*listener);
  try {
    listener->view = viewFor(document, query);
  } catch (...) {
    // decide has already entered the reads in readers_, and the listener is not registered yet, so
    // they are taken back by hand.
    forgetReads(*listener);
    throw;
  }
  // Membership and registration go together: flush looks members up with at(), which throws for
  // one that listeners_ lacks.
  listener->view->members.insert(key);
  listeners_.emplace(key, listener);
  const bool proven = listener->auth.has_value();
  // The body is the one last sent. If the view is dirty, the pending flush brings this listener
  // the newer one too.
  const auto first = snapshotText(*listener, *listener->view);
  listener->send(first);
  return proven;
}

// Removes the listener from each index that names it, and the view with it once no member is left.
void ListenerHub::drop(const std::shared_ptr<Listener>& dropped) {
  // The caller's pointer may be the map's own entry, gone with the erase.
  const auto listener = dropped;
  listeners_.erase(listener->key);
  toDecide_.erase(listener->key);
  toVerify_.erase(listener->key);
  forgetReads(*listener);
  const auto view = listener->view;
  view->members.erase(listener->key);
  if (!view->members.empty()) return;
  views_.erase(view->key);
  if (const auto at = viewsAt_.find(view->path); at != viewsAt_.end()) {
    at->second.erase(view->key);
    if (at->second.empty()) viewsAt_.erase(at);
  }
}

// Dropping comes before sending, so a send that calls back finds the listener gone. The caller
// must hold its own pointer, since the map's entry is erased before the listener is used again.
void ListenerHub::end(const std::shared_ptr<Listener>& listener, const std::string& code, const std::string& message) {
  // A failed listener is over, as in process: it hears nothing more.
  drop(listener);
  const Json event{{"v", kProtocolVersion},
                   {"event", "listenError"},
                   {"listen", listener->key.second},
                   {"error", Json{{"code", code}, {"message", message}, {"kind", "cloud"}}}};
  listener->send(event.dump());
}

void ListenerHub::unlisten(const void* owner, std::int64_t id) {
  if (const auto found = listeners_.find(Key{owner, id}); found != listeners_.end()) drop(found->second);
}

void ListenerHub::unlistenAll(const void* owner) {
  // Keys sort by owner, then id, so one owner's listeners lie side by side. With (A,1), (A,5) and
  // (B,2), the walk for A starts at (A,1) and stops at (B,2).
  for (auto it = listeners_.lower_bound(Key{owner, INT64_MIN}); it != listeners_.end() && it->first.first == owner;) {
    // The iterator moves on before drop erases the entry it stood on.
    const auto listener = (it++)->second;
    drop(listener);
  }
}

bool ListenerHub::isListening(const void* owner, std::int64_t id) const { return listeners_.count(Key{owner, id}) > 0; }

std::size_t ListenerHub::listenerCount(const void* owner) const {
  std::size_t count = 0;
  for (auto it = listeners_.lower_bound(Key{owner, INT64_MIN}); it != listeners_.end() && it->first.first == owner; ++it)
    ++count;
  return count;
}

// Puts the new token on each of the owner's listeners and decides them again at once, ending those
// now refused. No token makes them strangers. True if the token proved an account for at least
// one.
bool ListenerHub::renewToken(const void* owner, const std::optional<std::string>& token) {
  // A send made through end may release the last outside pointer to the hub; this one keeps it
  // alive until the loop is done.
  const auto self = shared_from_this();
  bool proven = false;
  std::vector<std::shared_ptr<Listener>> mine;
  for (auto it = listeners_.lower_bound(Key{owner, INT64_MIN}); it != listeners_.end() && it->first.first == owner; ++it)
    mine.push_back(it->second);
  for (const auto& listener : mine) {
    if (!listeners_.count(listener->key)) continue;  // ended by an earlier one's send
    listener->token = token;
    verify(*listener);
    proven = proven || listener->auth.has_value();
    try {
      decide(*listener);
    } catch (const std::exception& error) {
      const auto [code, message] = deviceFacing(error, "listen");
      end(listener, code, message);
    }
  }
  return proven;
}

// A document matters to views of itself and to queries on its parent collection.
bool ListenerHub::watched(const ResourcePath& document) const {
  return viewsAt_.count(document) || (document.length() > 1 && viewsAt_.count(document.parent()));
}

// Brings one document's new state, or its absence, into the cached views without asking the
// database. True if a view was marked dirty.
bool ListenerHub::apply(const ResourcePath& document, const std::optional<cloud::ValueMap>& data) {
  bool touched = false;
  if (const auto at = viewsAt_.find(document); at != viewsAt_.end())
    for (const auto& key : at->second) {
      View& view = *views_.at(key);
      view.document = data;
      view.dirty = touched = true;
    }
  if (document.length() < 2) return touched;
  if (const auto at = viewsAt_.find(document.parent()); at != viewsAt_.end())
    for (const auto& key : at->second) {
      View& view = *views_.at(key);
      // Reads query unchecked: it relies on a document's parent being a collection path, where
      // only query views are filed.
      if (!view.query->covers(document)) continue;
      if (data && view.query->matches(*data)) {
        view.matching.insert_or_assign(document, *data);
        // Marked even if the data is the same as before; flush compares bodies and sends nothing
        // for an unchanged one.
        view.dirty = touched = true;
      } else if (view.matching.erase(document)) {
        // Erase reports whether the document was there, so one that neither matched before nor
        // matches now leaves the view alone.
        view.dirty = touched = true;
      }
    }
  return touched;
}

// Queues the listeners whose last decision read this document, since its change may turn that
// decision.
bool ListenerHub::noteRead(const ResourcePath& document) {
  const auto found = readers_.find(document);
  if (found == readers_.end()) return false;
  toDecide_.insert(found->second.begin(), found->second.end());
  return true;
}

void ListenerHub::onWritten(const std::map<ResourcePath, std::optional<cloud::ValueMap>>& written) {
  bool touched = false;
  for (const auto& [path, data] : written) {
    // The call stands before the ||, or a first hit would keep later documents from being applied.
    touched = apply(path, data) || touched;
    touched = noteRead(path) || touched;
  }
  // A write nobody listens to, or decides by, costs no turn of the event loop.
  if (touched) scheduleFlush();
}

void ListenerHub::onCommitted(const std::set<ResourcePath>& changed) {
  // No paths: what changed is unknown (the link to the other instances was lost).
  if (changed.empty()) reloadAll_ = true;
  for (const auto& path : changed) {
    if (path.length() == 2 && path.segments()[0] == cloud::kAccountChanges) {
      onAccountChanged(path.segments()[1]);
      continue;
    }
    noteRead(path);
    // With a full reload due, flush reads the views afresh, so a single read here would be wasted.
    if (reloadAll_ || !watched(path)) continue;
    try {
      // One read for every view of it, however many listen.
      apply(path, backend_->documents()->adminRead(path).data);
    } catch (const std::exception& error) {
      ErrorReporter::deviceLog(QStringLiteral("quorvel-cloud: a changed document could not be read: %1")
                                   .arg(QString::fromUtf8(error.what())));
      reloadAll_ = true;
    }
  }
  scheduleFlush();
}

void ListenerHub::onAccountChanged(const std::string& uid) {
  for (const auto& [key, listener] : listeners_)
    if (listener->auth && listener->auth->uid == uid) {
      toVerify_.insert(key);
      // Needed beside toVerify_: flush walks toDecide_ and verifies only the keys it finds there.
      toDecide_.insert(key);
    }
  scheduleFlush();
}

// Gathers the changes of one event loop turn into a single flush: ten writes before the timer
// fires give one pass, not ten.
void ListenerHub::scheduleFlush() {
  if (flushScheduled_) return;
  flushScheduled_ = true;
  QTimer::singleShot(0, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->flush();
  });
}

void ListenerHub::flush() {
  const auto self = shared_from_this();
  // Cleared first, so a change arriving while this flush runs schedules another.
  flushScheduled_ = false;
  if (std::exchange(reloadAll_, false)) {
    for (const auto& [key, view] : views_) {
      try {
        load(*view);
      } catch (const std::exception&) {
        reloadAll_ = true;  // tried again at the next change
      }
      view->dirty = true;
      view->body.clear();  // sent again whole
    }
    for (const auto& [key, listener] : listeners_) {
      toVerify_.insert(key);
      toDecide_.insert(key);
    }
  }
  // An expired token is found out at the next snapshot it would carry.
  const Instant now = Clock::current().now();
  for (const auto& [key, view] : views_)
    if (view->dirty)
      for (const auto& member : view->members)
        if (const auto& listener = listeners_.at(member); listener->expires && !(now < *listener->expires)) {
          toVerify_.insert(member);
          toDecide_.insert(member);
        }
  // Both sets are emptied before the loop, so keys queued by a send during it wait for the next
  // flush and do not disturb this walk.
  const auto verifying = std::exchange(toVerify_, {});
  for (const auto& key : std::exchange(toDecide_, {})) {
    const auto found = listeners_.find(key);
    // An earlier end in this loop may have sent something that dropped this one too.
    if (found == listeners_.end()) continue;
    const auto listener = found->second;
    if (verifying.count(key)) verify(*listener);
    try {
      decide(*listener);
    } catch (const std::exception& error) {
      const auto [code, message] = deviceFacing(error, "listen");
      end(listener, code, message);
    }
  }
  // Collected only after the decisions, so views that lost their last member are gone already. The
  // shared pointers keep a view alive if a send drops it from views_.
  std::vector<std::shared_ptr<View>> dirty;
  for (const auto& [key, view] : views_)
    if (view->dirty) dirty.push_back(view);
  for (const auto& view : dirty) {
    // Cleared before the sends, so a change that comes during them marks the view again.
    view->dirty = false;
    std::string body;
    if (view->query) {
      std::vector<std::pair<ResourcePath, cloud::ValueMap>> found(view->matching.begin(), view->matching.end());
      view->query->sortAndLimit(found);
      body = encodeFoundDocuments(found).dump();
    } else {
      body = encodeDocumentData(view->document).dump();
    }
    // A change outside the visible part stops here: with limit 2, an edit to the third match gives
    // the same body.
    if (body == view->body) continue;
    // Stored before the sends, so a listener joining during one starts from the new body.
    view->body = std::move(body);
    // A send may end the connection, and with it some of these listeners (or the view).
    const auto members = view->members;
    // Listeners that devices numbered alike get the same bytes: made once.
    std::map<std::int64_t, std::string> texts;
    for (const auto& key : members) {
      const auto found = listeners_.find(key);
      if (found == listeners_.end()) continue;
      const auto listener = found->second;
      std::string& text = texts[key.second];
      if (text.empty()) text = snapshotText(*listener, *view);
      listener->send(text);
    }
  }
}

}  // namespace quorvel::cloudserver
