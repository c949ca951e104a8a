/*
 * Stores uploads on the server side and sends them from the device side. A call to putData checks
 * the path and the link, then passes the data to a Sender; the in-process one ends in
 * UploadStore::put, which asks the rule check before writing. With a persistence the store keeps
 * nothing in files_.
 */
#include "core/data/firebase/file_storage.h"

#include "core/errors/error_types.h"
#include "core/platform/clock.h"

namespace quorvel::cloud {

UploadStore::UploadStore(RuleCheck mayUpload, std::unique_ptr<StoragePersistence> persistence)
    : mayUpload_(std::move(mayUpload)), persistence_(std::move(persistence)) {}

UploadStore::~UploadStore() = default;

StoredFile UploadStore::put(const std::string& path, QByteArray bytes, std::string contentType,
                            std::map<std::string, std::string> customMetadata, const MaybeAuth& auth) {
  const ResourcePath checked = ResourcePath::parse(path);
  if (!mayUpload_(checked, auth))
    throw CloudException("permission-denied", "User does not have permission to access '" + path + "'.");
  StoredFile file{checked.toString(), std::move(bytes), std::move(contentType), std::move(customMetadata),
                  Clock::current().now()};
  // A file has one home, chosen the same way in file() and remove(); the map gets a copy because
  // file is still returned.
  if (persistence_) persistence_->saveFile(file);
  else files_[file.path] = file;
  return file;
}

std::optional<StoredFile> UploadStore::file(const std::string& path) const {
  if (persistence_) return persistence_->loadFile(path);
  const auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

void UploadStore::remove(const std::string& path) {
  if (persistence_) persistence_->removeFile(path);
  else files_.erase(path);
}

std::shared_ptr<CloudStorage> CloudStorage::create(std::shared_ptr<UploadStore> server, std::shared_ptr<NetworkLink> link,
                                                   std::function<MaybeAuth()> auth) {
  // auth() runs when the upload reaches the sender, so a sign-in change during the hop counts. The
  // captures live in the lambda, which send_ keeps alive while putData holds self.
  Sender send = [server = std::move(server), auth = std::move(auth)](
                    std::string path, QByteArray bytes, std::string contentType,
                    std::map<std::string, std::string> customMetadata) -> QCoro::Task<UploadResult> {
    const StoredFile stored =
        server->put(path, std::move(bytes), std::move(contentType), std::move(customMetadata), auth());
    co_return UploadResult{stored.path, stored.bytes.size(), stored.contentType, stored.customMetadata};
  };
  return create(std::move(send), std::move(link));
}

std::shared_ptr<CloudStorage> CloudStorage::create(Sender send, std::shared_ptr<NetworkLink> link) {
  return std::shared_ptr<CloudStorage>(new CloudStorage(std::move(send), std::move(link)));
}

QCoro::Task<UploadResult> CloudStorage::putData(std::string path, QByteArray bytes, std::string contentType,
                                                std::map<std::string, std::string> customMetadata) {
  // Holds this object, and with it send_ and link_, through every suspension.
  const auto self = shared_from_this();
  ResourcePath::parse(path);  // a bad path fails before anything is sent
  link_->requireOnline();
  co_await link_->hop();
  // Checked again because the link can drop during the hop; without it the upload would be sent
  // while offline.
  link_->requireOnline();
  auto send = send_(std::move(path), std::move(bytes), std::move(contentType), std::move(customMetadata));
  UploadResult stored = co_await std::move(send);
  co_await link_->hop();
  co_return stored;
}

}  // namespace quorvel::cloud
