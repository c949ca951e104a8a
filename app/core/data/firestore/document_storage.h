#pragma once

// Where the server keeps its documents: memory, the embedded SQLite file or a PostgreSQL
// database shared by several server instances. The store above it applies writes and rules;
// a storage only reads, and applies a computed commit all or nothing after checking that the
// versions the commit was computed from still hold.

#include "core/data/firestore/document_path.h"
#include "core/data/firestore/value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::cloud {

struct StoredVersion {
  std::optional<ValueMap> data;  // none: the document does not exist
  std::int64_t version = 0;      // 0 for a missing document; grows with every write
};

// The account and session a request's ID token names, with what the access rules were told of
// the account. A storage that keeps the accounts beside the documents checks it inside the
// commit's own transaction, so a session ended (or an account disabled or changed) meanwhile
// writes nothing.
struct SessionClaim {
  std::string uid;
  std::string sessionHash;
  std::string email;
  bool emailVerified = false;
};

enum class CommitOutcome { committed, changed, claimRefused };

// A storage that shares its database with the accounts also tells their changes (a session
// ended, an account disabled, deleted or verified) on its change feed, as the path
// "<kAccountChanges>/<uid>": what a listener's ID token proved is then decided again.
inline constexpr const char* kAccountChanges = "quorvelAccounts";

class DocumentStorage {
 public:
  virtual ~DocumentStorage() = default;

  virtual StoredVersion get(const ResourcePath& document) = 0;
  // Every stored document at or below `prefix` (deleted ones too, as versions without data),
  // in any order.
  virtual std::vector<std::pair<ResourcePath, StoredVersion>> scan(const ResourcePath& prefix) = 0;
  // Writes every changed document (data none: deleted) with a new version, all or nothing, when
  // each of `expected` still has its version; false, with nothing written, when one changed.
  virtual bool commit(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
                      const std::map<ResourcePath, std::int64_t>& expected) = 0;
  // A document as this storage last saw it (read, written, or found changed by a failed commit),
  // without asking its database; none when it keeps no such copy. The copy may be stale: a
  // commit computed from it states its version in `expected` like any read, so staleness only
  // makes that commit report a change. A storage that answers for every document (a guess of
  // "missing" for those it never saw) makes a write of a new document one database round trip.
  virtual std::optional<StoredVersion> remembered(const ResourcePath& document) {
    (void)document;
    return std::nullopt;
  }
  // Whether commitClaimed can check a session claim in the commit's transaction.
  virtual bool checksSessionClaims() { return false; }
  // As commit, and only while `claim` holds; claimRefused, with nothing written, when it does not.
  virtual CommitOutcome commitClaimed(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
                                      const std::map<ResourcePath, std::int64_t>& expected, const SessionClaim& claim) {
    (void)changed;
    (void)expected;
    (void)claim;
    return CommitOutcome::claimRefused;
  }
  // A device may name its commit with an id of its own and, having lost the answer, send it
  // again under the same id. A storage shared by several instances keeps the ids of the commits
  // it wrote (in the commit's own transaction), so the resent one is not applied twice.
  // markNextCommit names the next commit (or claimed commit); committedBefore asks.
  virtual void markNextCommit(const std::string& id) { (void)id; }
  virtual bool committedBefore(const std::string& id) {
    (void)id;
    return false;
  }
  // Tells the other instances that these documents changed, as a commit does: for a resent
  // commit found written before, whose first sending's news may have gone with its instance.
  virtual void announceChanged(const std::set<ResourcePath>& changed) { (void)changed; }
  // Called with the paths that another writer (another server instance) committed; an empty set
  // when changes may have been missed (the link to the other writers was lost), so everything
  // watched must be read again. A storage that has no other writers never calls it.
  virtual void setForeignChangeHandler(std::function<void(const std::set<ResourcePath>&)> handler) {
    (void)handler;
  }
};

}  // namespace quorvel::cloud
