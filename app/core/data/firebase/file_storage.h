#pragma once

// Cloud file storage: the server's uploaded files and one device's client for them. Paths use
// the same checked segments as documents; the access rules decide who may upload where.

#include "core/data/firestore/document_path.h"
#include "core/data/firestore/network_link.h"
#include "core/data/firestore/request_auth.h"
#include "core/platform/instant.h"

#include <QByteArray>
#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::cloud {

struct StoredFile {
  std::string path;
  QByteArray bytes;
  std::string contentType;
  std::map<std::string, std::string> customMetadata;
  Instant uploadedAt;
  bool operator==(const StoredFile&) const = default;
};

// Where uploaded files live between runs: the embedded SQLite file or PostgreSQL tables shared by
// several server instances. Files are read as they are asked for, never held all at once.
class StoragePersistence {
 public:
  virtual ~StoragePersistence() = default;
  virtual std::optional<StoredFile> loadFile(const std::string& path) = 0;
  // Adds or replaces the file at its path, all or nothing.
  virtual void saveFile(const StoredFile& file) = 0;
  virtual void removeFile(const std::string& path) = 0;
};

class UploadStore {
 public:
  using RuleCheck = std::function<bool(const ResourcePath& path, const MaybeAuth& auth)>;
  UploadStore(RuleCheck mayUpload, std::unique_ptr<StoragePersistence> persistence = nullptr);
  ~UploadStore();

  // "permission-denied" when the rules refuse; replaces a file at the same path.
  StoredFile put(const std::string& path, QByteArray bytes, std::string contentType,
                 std::map<std::string, std::string> customMetadata, const MaybeAuth& auth);
  std::optional<StoredFile> file(const std::string& path) const;
  // The server's own removal (no rules asked); nothing when the file is missing.
  void remove(const std::string& path);

 private:
  RuleCheck mayUpload_;
  std::unique_ptr<StoragePersistence> persistence_;
  std::map<std::string, StoredFile> files_;  // without persistence only
};

struct UploadResult {
  std::string path;
  std::int64_t size = 0;
  std::string contentType;
  std::map<std::string, std::string> customMetadata;
};

class CloudStorage : public std::enable_shared_from_this<CloudStorage> {
 public:
  // Hands one upload to the cloud once the link is up; the answer as the cloud stored it.
  using Sender = std::function<QCoro::Task<UploadResult>(std::string path, QByteArray bytes, std::string contentType,
                                                          std::map<std::string, std::string> customMetadata)>;
  // On the engine in this process, as `auth` says at the time of each upload.
  static std::shared_ptr<CloudStorage> create(std::shared_ptr<UploadStore> server, std::shared_ptr<NetworkLink> link,
                                              std::function<MaybeAuth()> auth);
  // On any cloud `send` reaches.
  static std::shared_ptr<CloudStorage> create(Sender send, std::shared_ptr<NetworkLink> link);
  // CloudException "unavailable" while offline, "permission-denied" when refused.
  QCoro::Task<UploadResult> putData(std::string path, QByteArray bytes, std::string contentType,
                                    std::map<std::string, std::string> customMetadata = {});

 private:
  CloudStorage(Sender send, std::shared_ptr<NetworkLink> link) : send_(std::move(send)), link_(std::move(link)) {}
  Sender send_;
  std::shared_ptr<NetworkLink> link_;
};

}  // namespace quorvel::cloud
