#pragma once

// The server's documents: reads, queries and atomic commits with field transforms, checked by
// the access rules for every request that comes from a device. Synchronous; devices reach it
// only through their CloudClient, which puts the network between them.

#include "core/data/firestore/document_storage.h"
#include "core/data/firestore/query_spec.h"
#include "core/data/firestore/request_auth.h"
#include "core/data/firestore/write_operation.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel::cloud {

class AccessRules;

// A device's own id for a commit, and whether this sending repeats one whose answer was lost.
struct CommitId {
  std::string id;
  bool resent = false;
};

class DocumentStore {
 public:
  // Per-document limit of the encoded size (field names, values and nested maps).
  static constexpr std::size_t maxDocumentBytes = 1024 * 1024;
  // Writes one commit may carry.
  static constexpr std::size_t maxWritesPerCommit = 2000;

  // In memory when no storage is given.
  explicit DocumentStore(std::unique_ptr<DocumentStorage> storage = nullptr);
  ~DocumentStore();

  // Device requests: checked by the access rules ("permission-denied").
  StoredVersion read(const ResourcePath& document, const MaybeAuth& auth) const;
  std::vector<std::pair<ResourcePath, ValueMap>> query(const QuerySpec& spec, const MaybeAuth& auth) const;
  // Applies every write or none. `expectedVersions` (from a transaction's reads) must all still
  // hold, else "aborted". "not-found" for an update of a missing document; "invalid-argument"
  // for a document over the size limit or too many writes.
  // A resent commit that was written before (see CommitId) is answered as done and not applied
  // again.
  void commit(const WriteList& writes, const MaybeAuth& auth,
              const std::map<ResourcePath, std::int64_t>& expectedVersions = {},
              const std::optional<CommitId>& commitId = std::nullopt);
  // Whether the storage checks a caller's session in the commit's own transaction.
  bool checksSessionClaims() const;
  // As commit, for the caller `claim` names (`auth` as the rules see it), only while the claim
  // holds at the commit: false, with nothing written, when it no longer does (the caller is to
  // be checked again). Only where checksSessionClaims().
  bool commitClaimed(const WriteList& writes, const RequestAuth& auth, const SessionClaim& claim,
                     const std::map<ResourcePath, std::int64_t>& expectedVersions = {},
                     const std::optional<CommitId>& commitId = std::nullopt);

  // Server-side work (the functions the backend serves): no access rules.
  StoredVersion adminRead(const ResourcePath& document) const;
  std::vector<std::pair<ResourcePath, ValueMap>> adminQuery(const QuerySpec& spec) const;
  void adminCommit(const WriteList& writes);
  // Every document at or below `path` (a document and its sub-collections, or a collection).
  std::vector<ResourcePath> adminListTree(const ResourcePath& path) const;

  // Watchers hear the paths of every commit after it is applied (none: anything may have changed,
  // as after the storage lost sight of other instances' commits), and the listeners broken by
  // the test hooks below. A watcher with `written` hears this store's own commits with the
  // documents as written (none: deleted) instead, so it need not read them back; other
  // instances' commits still come as paths.
  struct Watcher {
    std::function<void(const std::set<ResourcePath>& changed)> committed;
    std::function<void(const ResourcePath& prefix, const std::string& code)> listenersBroken;
    std::function<void(const std::map<ResourcePath, std::optional<ValueMap>>& written)> written;
  };
  int watch(Watcher watcher);
  void unwatch(int id);

  // Whether the rules (and the hooks) let `auth` listen to the document, or to the query when
  // one is given; throws CloudException("permission-denied") when not. `reads`, when given,
  // gets the documents the decision read: it holds until one of them changes.
  void checkListen(const ResourcePath& document, const std::optional<QuerySpec>& query, const MaybeAuth& auth,
                   std::set<ResourcePath>* reads = nullptr) const;

  // Test hooks.
  // The next `count` transaction commits are refused as if another device had written first.
  void failNextTransactionCommits(int count = 1) { forcedConflicts_ += count; }
  // Listeners on documents at or below `prefix` are refused with "permission-denied", the live
  // ones at once and new ones when they start; an empty prefix means every listener.
  void refuseListeners(ResourcePath prefix);
  void allowListeners() { refusedPrefix_.reset(); }
  // The live listeners at or below `prefix` fail once with `code`; new ones start normally.
  void breakListeners(ResourcePath prefix, std::string code = "unavailable");

 private:
  // False only when `claim` no longer holds.
  bool apply(const WriteList& writes, const MaybeAuth* auth, const std::map<ResourcePath, std::int64_t>& expected,
             const SessionClaim* claim, const std::optional<CommitId>& commitId = std::nullopt);
  void notify(const std::set<ResourcePath>& changed,
              const std::map<ResourcePath, std::optional<ValueMap>>* written = nullptr);

  // The documents the rules read for a commit's caller (member records, invites), kept between
  // commits so a commit asks its database for none: forgotten when a commit here or on another
  // instance (the shared change feed) changes one. A commit states the versions it used among
  // those it was computed from, so one changed before the feed told us only makes it computed
  // again from what is stored.
  std::optional<StoredVersion> ruleDocument(const ResourcePath& document) const;
  void keepRuleDocument(const ResourcePath& document, const StoredVersion& stored);

  std::unique_ptr<DocumentStorage> storage_;
  std::map<ResourcePath, StoredVersion> ruleDocuments_;
  int forcedConflicts_ = 0;
  std::optional<ResourcePath> refusedPrefix_;
  int nextWatcher_ = 0;
  std::map<int, Watcher> watchers_;
};

}  // namespace quorvel::cloud
