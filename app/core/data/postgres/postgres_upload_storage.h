#pragma once

// Uploaded files in a PostgreSQL table shared by every server instance on the database: each
// read and write is one statement, so a file uploaded through one instance is there for the
// others and survives a restart.

#include "core/data/firebase/file_storage.h"

#include <memory>

namespace quorvel::cloud {

class PostgresConnection;

class PostgresUploadStorage final : public StoragePersistence {
 public:
  // CloudException("unavailable") when the database cannot be reached.
  explicit PostgresUploadStorage(const std::string& connection);
  ~PostgresUploadStorage() override;

  // Creates the table when missing (quorvel-cloud --init-db); keeps what is there.
  static void createSchema(const std::string& connection);

  std::optional<StoredFile> loadFile(const std::string& path) override;
  void saveFile(const StoredFile& file) override;
  void removeFile(const std::string& path) override;

 private:
  std::unique_ptr<PostgresConnection> connection_;
};

}  // namespace quorvel::cloud
