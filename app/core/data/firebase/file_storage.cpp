#include "core/data/firebase/file_storage.h"

#include "core/errors/error_types.h"
#include "core/platform/clock.h"

namespace quorvel::cloud {

UploadStore::UploadStore(RuleCheck mayUpload, std::unique_ptr<StoragePersistence> persistence)
    : mayUpload_(std::move(mayUpload)), persistence_(std::move(persistence)) {
  if (persistence_) files_ = persistence_->loadFiles();
}

UploadStore::~UploadStore() = default;

StoredFile UploadStore::put(const std::string& path, QByteArray bytes, std::string contentType,
                            std::map<std::string, std::string> customMetadata, const MaybeAuth& auth) {
  const ResourcePath checked = ResourcePath::parse(path);
  if (!mayUpload_(checked, auth))
    throw CloudException("permission-denied", "User does not have permission to access '" + path + "'.");
  StoredFile file{checked.toString(), std::move(bytes), std::move(contentType), std::move(customMetadata),
                  Clock::current().now()};
  if (persistence_) persistence_->saveFile(file);
  files_[file.path] = file;
  return file;
}

std::optional<StoredFile> UploadStore::file(const std::string& path) const {
  const auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

std::shared_ptr<CloudStorage> CloudStorage::create(std::shared_ptr<UploadStore> server, std::shared_ptr<NetworkLink> link,
                                                   std::function<MaybeAuth()> auth) {
  return std::shared_ptr<CloudStorage>(new CloudStorage(std::move(server), std::move(link), std::move(auth)));
}

CloudStorage::CloudStorage(std::shared_ptr<UploadStore> server, std::shared_ptr<NetworkLink> link,
                           std::function<MaybeAuth()> auth)
    : server_(std::move(server)), link_(std::move(link)), auth_(std::move(auth)) {}

QCoro::Task<UploadResult> CloudStorage::putData(std::string path, QByteArray bytes, std::string contentType,
                                                std::map<std::string, std::string> customMetadata) {
  const auto self = shared_from_this();
  ResourcePath::parse(path);  // a bad path fails before anything is sent
  link_->requireOnline();
  const MaybeAuth who = auth_();
  co_await networkHop();
  link_->requireOnline();
  const StoredFile stored = server_->put(path, std::move(bytes), std::move(contentType), std::move(customMetadata), who);
  co_await networkHop();
  co_return UploadResult{stored.path, stored.bytes.size(), stored.contentType, stored.customMetadata};
}

}  // namespace quorvel::cloud
