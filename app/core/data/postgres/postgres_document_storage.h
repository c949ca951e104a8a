#pragma once

// Documents in a PostgreSQL database that several server instances share. Each commit is one
// serialisable transaction that first checks the versions it was computed from; a conflict
// with another instance's transaction reports the commit as changed, to be computed again.
// Every commit notifies the channels of the restaurant (the top-level document) and of the
// top-level collection it wrote to; an instance listens on the channels of what it has read,
// so its listeners hear the other instances' commits.

#include "core/data/firestore/document_storage.h"

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>

class QSocketNotifier;

namespace quorvel {
class ClockTimer;
}

namespace quorvel::cloud {

class PostgresConnection;

class PostgresDocumentStorage final : public DocumentStorage {
 public:
  // `connection`: a libpq connection string. CloudException("unavailable") when unreachable.
  explicit PostgresDocumentStorage(const std::string& connection);
  ~PostgresDocumentStorage() override;

  // Creates the tables when missing (quorvel-cloud --init-db); keeps what is there.
  static void createSchema(const std::string& connection);

  StoredVersion get(const ResourcePath& document) override;
  std::vector<std::pair<ResourcePath, StoredVersion>> scan(const ResourcePath& prefix) override;
  bool commit(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
              const std::map<ResourcePath, std::int64_t>& expected) override;
  void setForeignChangeHandler(std::function<void(const std::set<ResourcePath>&)> handler) override;

 private:
  std::string channelOf(const ResourcePath& path, std::size_t depth) const;
  void listenFor(const ResourcePath& path);
  void readNotifications();
  void relisten();
  void watchListener();
  // While the listening link is down: tries to open it again, waiting longer each time.
  void scheduleRelisten(std::chrono::milliseconds delay);
  std::vector<std::vector<std::optional<std::string>>> read(const std::string& sql,
                                                            const std::vector<std::optional<std::string>>& params = {});

  std::unique_ptr<PostgresConnection> writer_;
  std::unique_ptr<PostgresConnection> listener_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::string schema_;
  std::string instance_;
  std::set<std::string> listening_;
  mutable std::map<std::string, std::string> channels_;  // path prefix -> channel name
  std::function<void(const std::set<ResourcePath>&)> foreignChanges_;
  std::unique_ptr<ClockTimer> relistenTimer_;
};

}  // namespace quorvel::cloud
