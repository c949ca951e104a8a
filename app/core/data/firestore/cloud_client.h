#pragma once

// One device's document client: references, one-shot reads, listeners, batches and
// transactions, with its own cache. While online, answers come from the server and fill the
// cache; while offline, reads and listeners are answered from the cache (marked fromCache),
// server-only reads and every write fail with "unavailable". Everything is asynchronous and
// every value is copied across, as over a network.

#include "core/data/firestore/collection_reference.h"
#include "core/data/firestore/document_reference.h"
#include "core/data/firestore/document_service.h"
#include "core/data/firestore/network_link.h"
#include "core/data/firestore/query.h"
#include "core/data/firestore/request_auth.h"
#include "core/data/firestore/transaction.h"
#include "core/data/firestore/write_batch.h"

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>

namespace quorvel::cloud {

template <class Task>
struct TaskValue;
template <class T>
struct TaskValue<QCoro::Task<T>> {
  using type = T;
};

class CloudClient : public std::enable_shared_from_this<CloudClient> {
 public:
  using AuthSource = std::function<MaybeAuth()>;

  // On the engine in this process; `auth` tells who is signed in on this device at the time of
  // each request.
  static std::shared_ptr<CloudClient> create(std::shared_ptr<DocumentStore> server, std::shared_ptr<NetworkLink> link,
                                             AuthSource auth);
  // On any cloud that answers the service's requests (a quorvel-cloud over the network).
  static std::shared_ptr<CloudClient> create(std::shared_ptr<DocumentService> server, std::shared_ptr<NetworkLink> link);
  ~CloudClient();
  CloudClient(const CloudClient&) = delete;
  CloudClient& operator=(const CloudClient&) = delete;

  // Slash paths of checked segments: "businesses/abc" (even: document, odd: collection).
  DocumentReference doc(std::string_view slashPath);
  CollectionReference collection(std::string_view slashPath);
  DocumentReference doc(const ResourcePath& path);
  CollectionReference collection(const ResourcePath& path);
  WriteBatch batch();

  // Runs `body` (a callable taking Transaction& and giving a QCoro::Task) until its commit
  // lands: when a document it read changed before the commit, the body runs again with a fresh
  // Transaction, at most `maxAttempts` times ("aborted" after that). The body must compute its
  // writes only from what it read in the same attempt. Fails with "deadline-exceeded" after the
  // time-out, "unavailable" while offline, and with the body's own error when the body throws.
  template <class Body>
  auto runTransaction(Body body, TransactionOptions options = {});

  // The connectivity switch of this device (shared with its auth and storage clients).
  const std::shared_ptr<NetworkLink>& link() const { return link_; }
  bool online() const { return link_->online(); }
  void setOnline(bool online) { link_->setOnline(online); }

  // Forgets every cached document (the clear-persistence of a signed-out device).
  void clearCache();
  // Stops every listener and refuses further work ("failed-precondition").
  void terminate();
  bool terminated() const { return terminated_; }

  // Used by the references; callers use the references instead.
  QCoro::Task<DocumentSnapshot> getDocument(ResourcePath path, Source source);
  QCoro::Task<QuerySnapshot> runQuery(QuerySpec spec, Source source);
  QCoro::Task<void> commit(WriteList writes);
  QCoro::Task<DocumentSnapshot> transactionRead(ResourcePath path, std::map<ResourcePath, std::int64_t>* versions);
  ListenerRegistration listenDocument(ResourcePath path, DocumentListener onNext, ListenerErrorHandler onError,
                                      MetadataChanges metadata);
  ListenerRegistration listenQuery(QuerySpec spec, QueryListener onNext, ListenerErrorHandler onError,
                                   MetadataChanges metadata);

 private:
  struct Listener;
  CloudClient(std::shared_ptr<DocumentService> server, std::shared_ptr<NetworkLink> link);

  QCoro::Task<void> runTransactionAttempts(std::function<QCoro::Task<void>(Transaction&)> body,
                                           TransactionOptions options);
  template <class T>
  static QCoro::Task<T> runValueTransaction(std::shared_ptr<CloudClient> self,
                                           std::function<QCoro::Task<T>(Transaction&)> body, TransactionOptions options);
  template <class T, class Body>
  static QCoro::Task<void> runBodyKeepingResult(Body body, Transaction& transaction,
                                                std::shared_ptr<std::optional<T>> result);
  // False when another write won the race and the body must run again.
  QCoro::Task<bool> commitUnlessContended(const Transaction& transaction, bool lastAttempt);
  void requireUsable() const;
  void cacheServerAnswer(const ResourcePath& path, const std::optional<ValueMap>& data);
  std::optional<ValueMap> cached(const ResourcePath& path, bool* known) const;
  std::vector<std::pair<ResourcePath, ValueMap>> cachedQuery(const QuerySpec& spec) const;
  int addListener(std::shared_ptr<Listener> listener);
  void removeListener(int id);
  void refreshListener(const std::shared_ptr<Listener>& listener, bool fromServer);
  void stopServerListener(Listener& listener);
  void deliverDocument(const std::shared_ptr<Listener>& listener, std::optional<ValueMap> data, bool fromServer);
  void deliverQuery(const std::shared_ptr<Listener>& listener, FoundDocuments found, bool fromServer);
  void deliverError(const std::shared_ptr<Listener>& listener, std::exception_ptr error);
  void onConnectivity(bool online);

  std::shared_ptr<DocumentService> server_;
  std::shared_ptr<NetworkLink> link_;
  int linkWatch_ = -1;
  bool terminated_ = false;
  // The cache: documents this device has seen, as last answered (none: known missing).
  std::map<ResourcePath, std::optional<ValueMap>> cache_;
  int nextListener_ = 0;
  std::map<int, std::shared_ptr<Listener>> listeners_;
};

template <class T, class Body>
QCoro::Task<void> CloudClient::runBodyKeepingResult(Body body, Transaction& transaction,
                                                    std::shared_ptr<std::optional<T>> result) {
  auto task = body(transaction);
  result->emplace(co_await std::move(task));
}

template <class T>
QCoro::Task<T> CloudClient::runValueTransaction(std::shared_ptr<CloudClient> self,
                                               std::function<QCoro::Task<T>(Transaction&)> body,
                                               TransactionOptions options) {
  auto result = std::make_shared<std::optional<T>>();
  std::function<QCoro::Task<void>(Transaction&)> keepResult = [body, result](Transaction& tx) {
    return runBodyKeepingResult<T>(body, tx, result);
  };
  auto task = self->runTransactionAttempts(std::move(keepResult), options);
  co_await std::move(task);
  co_return std::move(**result);
}

template <class Body>
auto CloudClient::runTransaction(Body body, TransactionOptions options) {
  using T = typename TaskValue<std::invoke_result_t<Body&, Transaction&>>::type;
  if constexpr (std::is_void_v<T>) {
    return runTransactionAttempts(std::function<QCoro::Task<void>(Transaction&)>(std::move(body)), options);
  } else {
    return runValueTransaction<T>(shared_from_this(), std::function<QCoro::Task<T>(Transaction&)>(std::move(body)),
                                  options);
  }
}

}  // namespace quorvel::cloud
