#pragma once

// Documents in a PostgreSQL database that several server instances share. Each commit is one
// serialisable transaction that first checks the versions it was computed from; a conflict
// with another instance's transaction reports the commit as changed, to be computed again.
// Every commit notifies the channels of the restaurant (the top-level document) and of the
// top-level collection it wrote to; an instance listens on the channels of what it has read,
// so its listeners hear the other instances' commits. It listens on the link it writes on: the
// database wakes every listening session on every notification, and a second one would be
// woken on each of this instance's own commits for nothing.

#include "core/data/firestore/document_storage.h"
#include "core/data/postgres/postgres_connection.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QObject;
class QSocketNotifier;

namespace quorvel {
class ClockTimer;
}

namespace quorvel::cloud {


class PostgresDocumentStorage final : public DocumentStorage {
 public:
  // Where the accounts' records are: `beside` when they are PostgresAccountRecords on the same
  // database and schema, so a commit can check its caller's session in its own transaction.
  enum class Accounts { elsewhere, beside };
  // `connection`: a libpq connection string. CloudException("unavailable") when unreachable.
  explicit PostgresDocumentStorage(const std::string& connection, Accounts accounts = Accounts::elsewhere);
  ~PostgresDocumentStorage() override;

  // Creates the tables when missing (quorvel-cloud --init-db); keeps what is there.
  static void createSchema(const std::string& connection);

  StoredVersion get(const ResourcePath& document) override;
  std::vector<std::pair<ResourcePath, StoredVersion>> scan(const ResourcePath& prefix) override;
  bool commit(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
              const std::map<ResourcePath, std::int64_t>& expected) override;
  void setForeignChangeHandler(std::function<void(const std::set<ResourcePath>&)> handler) override;
  // Documents this instance read or wrote lately, within a bound; others are guessed missing
  // (an unseen path is new more often than not, and a wrong guess costs no extra round trip).
  std::optional<StoredVersion> remembered(const ResourcePath& document) override;
  bool checksSessionClaims() override;
  CommitOutcome commitClaimed(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
                              const std::map<ResourcePath, std::int64_t>& expected, const SessionClaim& claim) override;
  void markNextCommit(const std::string& id) override;
  bool committedBefore(const std::string& id) override;
  void announceChanged(const std::set<ResourcePath>& changed) override;

 private:
  CommitOutcome commitWith(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
                           const std::map<ResourcePath, std::int64_t>& expected, const SessionClaim* claim);
  void remember(const ResourcePath& path, StoredVersion stored, std::size_t textBytes);
  void forget(const ResourcePath& path);
  // From a commit's rows: the documents as they are now ('c'), after a version changed.
  void rememberRows(const std::vector<PostgresRow>& rows);
  // From a commit's rows: the written documents at their new versions ('w').
  void rememberWritten(const std::map<ResourcePath, std::optional<ValueMap>>& changed, const std::vector<PostgresRow>& rows,
                       const std::vector<std::optional<std::string>>& paths,
                       const std::vector<std::optional<std::string>>& texts);
  std::string channelOf(const ResourcePath& path, std::size_t depth) const;
  // The channels a change is told on, and each one's payload.
  std::pair<PostgresParams, PostgresParams> notificationsOf(const std::set<ResourcePath>& changed);
  void listenFor(const ResourcePath& path);
  void readNotifications();
  // After each statement on the link: takes the notifications read in with its answer, and
  // listens again when the link had to open a new session.
  void heard();
  // Calls heard() once a use of the link ends, thrown or not.
  struct Hearing {
    PostgresDocumentStorage* storage;
    ~Hearing() { storage->heard(); }
  };
  // Listens to every channel of this instance in the link's session (opening one if need be);
  // when that is a new session, what changed meanwhile is unknown and is told so.
  void relisten();
  void watchWriter();
  // While the link is down: tries to open it again, waiting longer each time.
  void scheduleRelisten(std::chrono::milliseconds delay);
  std::vector<std::vector<std::optional<std::string>>> read(const std::string& sql,
                                                            const std::vector<std::optional<std::string>>& params = {});

  std::unique_ptr<PostgresConnection> writer_;
  // Watches the link while no statement runs; a statement's answer reads in what came before it.
  std::unique_ptr<QSocketNotifier> notifier_;
  // The link's session that listens to every channel in listening_.
  std::uint64_t listenedIn_ = 0;
  // Other instances' notifications read in with a statement's answer, told on the event loop.
  std::vector<std::pair<std::string, std::string>> heard_;
  bool hearingQueued_ = false;
  bool relistenQueued_ = false;
  std::string schema_;
  std::string instance_;
  std::set<std::string> listening_;
  mutable std::map<std::string, std::string> channels_;  // path prefix -> channel name
  std::function<void(const std::set<ResourcePath>&)> foreignChanges_;
  std::unique_ptr<ClockTimer> relistenTimer_;
  // None: this document's state is unknown, so it is read.
  std::map<ResourcePath, std::optional<StoredVersion>> remembered_;
  Accounts accounts_;
  std::optional<std::string> nextCommitId_;
  std::int64_t markedCommits_ = 0;
  // Commits sent on the writing link; each one's token tells its notifications that it held.
  std::uint64_t commits_ = 0;
  // What is queued on the event loop runs only while this storage lives.
  std::unique_ptr<QObject> queue_;
};

}  // namespace quorvel::cloud
