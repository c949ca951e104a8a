#pragma once

// The cloud "server" that runs inside the app: documents with their access rules, accounts,
// uploaded files and the functions it serves itself. The embedded default keeps everything in
// one SQLite file under the application support folder; tests run the same engine in memory
// and connect several devices to one backend.

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/backend_functions.h"
#include "core/data/firebase/cloud_app.h"
#include "core/data/firebase/file_storage.h"
#include "core/data/firestore/document_store.h"

#include <QString>

#include <memory>

namespace quorvel::cloud {

class BackendFile;

class CloudBackend : public std::enable_shared_from_this<CloudBackend> {
 public:
  // In memory; a fresh random signing key and the cheapest password hashing.
  static std::shared_ptr<CloudBackend> inMemory();
  static std::shared_ptr<CloudBackend> inMemory(AccountStoreOptions accounts);
  // As inMemory(), with the documents in `documents` and the uploaded files in `uploads` (none:
  // memory); the tests run the engine on each storage.
  static std::shared_ptr<CloudBackend> onStorage(std::unique_ptr<DocumentStorage> documents,
                                                 std::unique_ptr<StoragePersistence> uploads = nullptr);
  // Accounts with `accounts`, documents in `documents` (the shared cloud's server).
  static std::shared_ptr<CloudBackend> create(AccountStoreOptions accounts, std::unique_ptr<DocumentStorage> documents);
  // The given accounts service (records shared by several server instances), documents in
  // `documents`, uploaded files in `uploads` (none: memory).
  static std::shared_ptr<CloudBackend> create(std::shared_ptr<AccountStore> accounts,
                                              std::unique_ptr<DocumentStorage> documents,
                                              std::unique_ptr<StoragePersistence> uploads = nullptr);
  // One SQLite file, created when missing; its signing key is made once, at random, and kept in
  // the file's settings. Reopening gives the state of the last write.
  static std::shared_ptr<CloudBackend> openFile(const QString& sqlitePath);
  // The embedded default: "cloud.sqlite" in the application support folder (created when
  // missing; FileSystemException when it cannot be).
  static std::shared_ptr<CloudBackend> openDefault(const QString& applicationSupport);
  static constexpr const char* kDefaultFileName = "cloud.sqlite";

  ~CloudBackend();

  // A new device on this backend, with its own cache, connectivity switch and signed-in account.
  // The session keeper (none: in memory) keeps the device's sign-in between runs.
  std::shared_ptr<CloudApp> connectDevice(std::unique_ptr<SessionKeeper> sessionKeeper = nullptr);
  // The embedded default's one device, whose sign-in is kept in the same file (in memory:
  // a device like any other, whose sign-in is not kept).
  std::shared_ptr<CloudApp> connectThisDevice();

  const std::shared_ptr<DocumentStore>& documents() const { return documents_; }
  const std::shared_ptr<AccountStore>& accounts() const { return accounts_; }
  const std::shared_ptr<UploadStore>& uploads() const { return uploads_; }
  const std::shared_ptr<BackendFunctions>& functions() const { return functions_; }

 private:
  CloudBackend() = default;
  static std::shared_ptr<CloudBackend> assemble(AccountStoreOptions accounts, std::shared_ptr<BackendFile> file,
                                                std::unique_ptr<DocumentStorage> documents = nullptr,
                                                std::shared_ptr<AccountStore> givenAccounts = nullptr,
                                                std::unique_ptr<StoragePersistence> uploads = nullptr);

  std::shared_ptr<BackendFile> file_;
  std::shared_ptr<DocumentStore> documents_;
  std::shared_ptr<AccountStore> accounts_;
  std::shared_ptr<UploadStore> uploads_;
  std::shared_ptr<BackendFunctions> functions_;
};

}  // namespace quorvel::cloud
