/*
 * Stores uploaded files as rows of one table, found by their path. Custom metadata is written as a
 * JSON object of strings, and loading accepts nothing else, so the two sides have to change
 * together. Saving to a path already in use replaces all the other columns of its row.
 */
#include "core/data/firebase/backend_file_stores.h"

#include "core/errors/exceptions.h"

#include <nlohmann/json.hpp>

namespace quorvel::cloud {

std::optional<StoredFile> FileStoragePersistence::loadFile(const std::string& path) {
  auto query = file_->database().prepare(
      "SELECT path, bytes, content_type, custom_metadata, uploaded_at FROM files WHERE path = ?1");
  query.bindText(1, path);
  if (query.step()) {
    StoredFile file;
    file.path = query.columnText(0);
    file.bytes = query.columnBlob(1);
    file.contentType = query.columnText(2);
    // With exceptions turned off, broken JSON gives a discarded value. That is not an object
    // either, so the check below reports both cases as a FormatException.
    const auto metadata = nlohmann::json::parse(query.columnText(3), nullptr, false);
    if (!metadata.is_object()) throw FormatException("stored file: unreadable metadata");
    for (const auto& [key, value] : metadata.items()) {
      if (!value.is_string()) throw FormatException("stored file: unreadable metadata");
      file.customMetadata.emplace(key, value.get<std::string>());
    }
    file.uploadedAt = Instant::fromMicrosSinceEpoch(query.columnInt64(4));
    return file;
  }
  return std::nullopt;
}

void FileStoragePersistence::saveFile(const StoredFile& file) {
  // Starting from an object matters for a file without metadata: it is stored as "{}", where a
  // default JSON value would become "null" and be rejected by loadFile().
  nlohmann::json metadata = nlohmann::json::object();
  for (const auto& [key, value] : file.customMetadata) metadata[key] = value;
  auto upsert = file_->database().prepare(
      "INSERT INTO files(path, bytes, content_type, custom_metadata, uploaded_at) VALUES (?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT(path) DO UPDATE SET bytes = excluded.bytes, content_type = excluded.content_type, "
      "custom_metadata = excluded.custom_metadata, uploaded_at = excluded.uploaded_at");
  upsert.bindAll(file.path, file.bytes, file.contentType, metadata.dump(), file.uploadedAt.microsSinceEpoch());
  upsert.run();
}

void FileStoragePersistence::removeFile(const std::string& path) {
  // A path without a row matches nothing, so removing it leaves the table as it was.
  auto remove = file_->database().prepare("DELETE FROM files WHERE path = ?1");
  remove.bindAll(path);
  remove.run();
}

}  // namespace quorvel::cloud
