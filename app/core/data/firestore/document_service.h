#pragma once

// What a device's document client asks of the cloud: reads, queries, commits and live
// listeners, each answered asynchronously. The in-process engine answers through its
// DocumentStore; a quorvel-cloud answers over the network. Requests go as the device's
// signed-in account, which each implementation proves in its own way.

#include "core/data/firestore/document_storage.h"
#include "core/data/firestore/query_spec.h"
#include "core/data/firestore/request_auth.h"
#include "core/data/firestore/write_operation.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel::cloud {

class DocumentStore;

using FoundDocuments = std::vector<std::pair<ResourcePath, ValueMap>>;

class DocumentService {
 public:
  // A live listener's answers: the document (none: missing) or the query's documents each time
  // they may have changed, or the one error that ends it.
  struct ListenCallbacks {
    std::function<void(std::optional<ValueMap> data)> document;
    std::function<void(FoundDocuments found)> query;
    std::function<void(std::exception_ptr error)> error;
  };

  virtual ~DocumentService() = default;

  virtual QCoro::Task<StoredVersion> read(ResourcePath document) = 0;
  virtual QCoro::Task<FoundDocuments> query(QuerySpec spec) = 0;
  // All or nothing; "aborted" when one of `expectedVersions` no longer holds.
  virtual QCoro::Task<void> commit(WriteList writes, std::map<ResourcePath, std::int64_t> expectedVersions) = 0;
  // Starts a listener on the document, or on `query` when one is given. Answers may arrive
  // before this returns; none arrives after unlisten().
  virtual int listen(ResourcePath document, std::optional<QuerySpec> query, ListenCallbacks callbacks) = 0;
  virtual void unlisten(int id) = 0;
};

// The engine in this process: requests go as `auth` says at the time of each one.
class InProcessDocumentService final : public DocumentService,
                                       public std::enable_shared_from_this<InProcessDocumentService> {
 public:
  static std::shared_ptr<InProcessDocumentService> create(std::shared_ptr<DocumentStore> store,
                                                          std::function<MaybeAuth()> auth);
  ~InProcessDocumentService() override;

  QCoro::Task<StoredVersion> read(ResourcePath document) override;
  QCoro::Task<FoundDocuments> query(QuerySpec spec) override;
  QCoro::Task<void> commit(WriteList writes, std::map<ResourcePath, std::int64_t> expectedVersions) override;
  int listen(ResourcePath document, std::optional<QuerySpec> query, ListenCallbacks callbacks) override;
  void unlisten(int id) override;

 private:
  struct Listener;
  InProcessDocumentService(std::shared_ptr<DocumentStore> store, std::function<MaybeAuth()> auth);
  MaybeAuth currentAuth() const { return auth_ ? auth_() : std::nullopt; }
  void refresh(const std::shared_ptr<Listener>& listener);
  void fail(const std::shared_ptr<Listener>& listener, std::exception_ptr error);
  void onCommitted(const std::set<ResourcePath>& changed);
  void onListenersBroken(const ResourcePath& prefix, const std::string& code);

  std::shared_ptr<DocumentStore> store_;
  std::function<MaybeAuth()> auth_;
  int storeWatch_ = -1;
  int nextListener_ = 0;
  std::map<int, std::shared_ptr<Listener>> listeners_;
};

// Whether a commit that changed `changed` may change what a listener on `listened` (a document,
// or a query's collection) may see: a member record decides who reads a restaurant's documents.
bool commitMayChangeListenerRules(const ResourcePath& changed, const ResourcePath& listened);

}  // namespace quorvel::cloud
