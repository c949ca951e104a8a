#pragma once

// The listeners of every connection on one server instance. Listeners of the same document or
// query share one view of it, kept in memory: a commit, this instance's or another's through the
// shared change feed, updates the views it touches and each view's snapshot is encoded once and
// sent to all of its listeners, with no database read per listener. This instance's commits are
// answered first; the snapshots go out on the event loop's next turn, several commits together.
//
// Who may listen is decided when the listener starts, by the access rules, and the decision is
// kept with the documents it read (the caller's member record, an invite): only a change to one
// of those, a change to the caller's account or sessions, a renewed token or an expired one
// decides it again. A listener refused then hears "listenError" and nothing more.

#include "core/data/remote/wire_codec.h"

#include "core/data/firestore/query_spec.h"
#include "core/data/firestore/request_auth.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace quorvel::cloud {
class CloudBackend;
}

namespace quorvel::cloudserver {

class ListenerHub : public std::enable_shared_from_this<ListenerHub> {
 public:
  using SendText = std::function<void(const std::string& text)>;

  static std::shared_ptr<ListenerHub> create(std::shared_ptr<cloud::CloudBackend> backend);
  ~ListenerHub();
  ListenerHub(const ListenerHub&) = delete;
  ListenerHub& operator=(const ListenerHub&) = delete;

  // Starts listener `id` of the connection `owner` on `document`, or on `query` when one is
  // given, as whoever `token` proves (none or a bad one: a stranger), and sends its first
  // snapshot through `send` before it returns. CloudException ("permission-denied" when the
  // rules refuse) with nothing started. True when the token proved an account.
  bool listen(const void* owner, std::int64_t id, const cloud::ResourcePath& document,
              const std::optional<cloud::QuerySpec>& query, const std::optional<std::string>& token, SendText send);
  void unlisten(const void* owner, std::int64_t id);
  void unlistenAll(const void* owner);
  // The connection renewed its token: its listeners go on as whoever the new one proves,
  // decided again at once. True when the token proved an account.
  bool renewToken(const void* owner, const std::optional<std::string>& token);
  bool isListening(const void* owner, std::int64_t id) const;
  std::size_t listenerCount(const void* owner) const;
  // Distinct documents and queries listened to.
  std::size_t viewCount() const { return views_.size(); }

 private:
  struct View;
  struct Listener;
  using Key = std::pair<const void*, std::int64_t>;

  explicit ListenerHub(std::shared_ptr<cloud::CloudBackend> backend);
  void verify(Listener& listener);
  void decide(Listener& listener);
  void forgetReads(const Listener& listener);
  std::shared_ptr<View> viewFor(const cloud::ResourcePath& document, const std::optional<cloud::QuerySpec>& query);
  void load(View& view);
  void drop(const std::shared_ptr<Listener>& listener);
  void end(const std::shared_ptr<Listener>& listener, const std::string& code, const std::string& message);
  void onWritten(const std::map<cloud::ResourcePath, std::optional<cloud::ValueMap>>& written);
  void onCommitted(const std::set<cloud::ResourcePath>& changed);
  void onAccountChanged(const std::string& uid);
  bool watched(const cloud::ResourcePath& document) const;
  // Whether a view changed.
  bool apply(const cloud::ResourcePath& document, const std::optional<cloud::ValueMap>& data);
  // Whether a listener's right to see decides by it.
  bool noteRead(const cloud::ResourcePath& document);
  void scheduleFlush();
  void flush();
  std::string snapshotText(const Listener& listener, const View& view) const;

  std::shared_ptr<cloud::CloudBackend> backend_;
  int documentWatch_ = -1;
  int accountWatch_ = -1;
  std::map<Key, std::shared_ptr<Listener>> listeners_;
  std::map<std::string, std::shared_ptr<View>> views_;
  // Views by the path they watch: a document's own, a query's collection.
  std::map<cloud::ResourcePath, std::set<std::string>> viewsAt_;
  // Listeners whose access decision read the document.
  std::map<cloud::ResourcePath, std::set<Key>> readers_;
  // Decided again (and their token checked again) at the next flush.
  std::set<Key> toDecide_;
  std::set<Key> toVerify_;
  bool reloadAll_ = false;
  bool flushScheduled_ = false;
};

}  // namespace quorvel::cloudserver
