#pragma once

// What the embedded backend keeps in its file, one store per kind: the server's documents, its
// accounts (with sessions, action codes and the outbox), its uploaded files, and this device's
// kept sign-in. Each save is all or nothing.

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/backend_file.h"
#include "core/data/firebase/cloud_auth.h"
#include "core/data/firebase/file_storage.h"
#include "core/data/firestore/document_store.h"

#include <memory>

namespace quorvel::cloud {

// Documents are read from the file as they are asked for; only the next version number is kept.
class FileDocumentStorage final : public DocumentStorage {
 public:
  explicit FileDocumentStorage(std::shared_ptr<BackendFile> file);
  StoredVersion get(const ResourcePath& document) override;
  std::vector<std::pair<ResourcePath, StoredVersion>> scan(const ResourcePath& prefix) override;
  bool commit(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
              const std::map<ResourcePath, std::int64_t>& expected) override;

 private:
  std::shared_ptr<BackendFile> file_;
  std::int64_t nextVersion_ = 1;
};

class FileAccountPersistence final : public AccountPersistence {
 public:
  explicit FileAccountPersistence(std::shared_ptr<BackendFile> file) : file_(std::move(file)) {}
  State load() override;
  void save(const State& state) override;

 private:
  std::shared_ptr<BackendFile> file_;
};

class FileStoragePersistence final : public StoragePersistence {
 public:
  explicit FileStoragePersistence(std::shared_ptr<BackendFile> file) : file_(std::move(file)) {}
  std::optional<StoredFile> loadFile(const std::string& path) override;
  void saveFile(const StoredFile& file) override;
  void removeFile(const std::string& path) override;

 private:
  std::shared_ptr<BackendFile> file_;
};

// The device's refresh session, kept in the backend file's settings.
class FileSessionKeeper final : public SessionKeeper {
 public:
  explicit FileSessionKeeper(std::shared_ptr<BackendFile> file) : file_(std::move(file)) {}
  std::optional<std::string> loadRefreshToken() override;
  void saveRefreshToken(const std::optional<std::string>& token) override;

 private:
  std::shared_ptr<BackendFile> file_;
};

}  // namespace quorvel::cloud
