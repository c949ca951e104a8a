/*
 * Keeps uploaded files in one PostgreSQL table, a row per path holding the bytes, content type,
 * custom metadata and upload time. Saving turns the bytes into base64 and the metadata into JSON
 * text, and loading reverses both, so the two must change together. Loads, saves and removals
 * share one connection and go through a helper that retries once on a lost link. The table must
 * exist before any of them runs.
 */
#include "core/data/postgres/postgres_upload_storage.h"

#include "core/data/postgres/postgres_connection.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <nlohmann/json.hpp>

namespace quorvel::cloud {
namespace {

// The primary key on path is what the ON CONFLICT (path) in saveFile needs. An existing table is
// left as it is, so a column added here does not reach it.
constexpr const char* kUploadSchema = R"(
CREATE TABLE IF NOT EXISTS uploads(path TEXT COLLATE "C" PRIMARY KEY, bytes BYTEA NOT NULL,
  content_type TEXT NOT NULL, custom_metadata TEXT NOT NULL, uploaded_at BIGINT NOT NULL);
)";

// One statement, sent once more over a new link when the old one was lost (the database
// restarted or failed over): a read, or a write that lands whole or not at all and means the
// same when it lands twice.
std::vector<PostgresRow> runOnce(PostgresConnection& connection, const std::string& sql,
                                 const std::vector<std::optional<std::string>>& params) {
  try {
    return connection.exec(sql, params);
  } catch (const CloudException& error) {
    // Other errors go straight to the caller, and so does a second failure, since the retry stands
    // outside the try block.
    if (error.code() != "unavailable") throw;
    connection.reset();
    return connection.exec(sql, params);
  }
}

}  // namespace

PostgresUploadStorage::PostgresUploadStorage(const std::string& connection)
    : connection_(PostgresConnection::open(connection)) {}

PostgresUploadStorage::~PostgresUploadStorage() = default;

void PostgresUploadStorage::createSchema(const std::string& connection) {
  PostgresConnection::open(connection)->execScript(kUploadSchema);
}

std::optional<StoredFile> PostgresUploadStorage::loadFile(const std::string& path) {
  const std::string sql =
      "SELECT path, encode(bytes, 'base64'), content_type, custom_metadata, uploaded_at FROM uploads WHERE path = $1";
  const auto rows = runOnce(*connection_, sql, {path});
  if (rows.empty()) return std::nullopt;
  const PostgresRow& row = rows.front();
  StoredFile file;
  file.path = row.at(0).value_or("");
  // Bytes travel as base64 text (PostgreSQL breaks its lines; the decoder skips them).
  QByteArray encoded = QByteArray::fromStdString(row.at(1).value_or(""));
  // encode() breaks base64 every 76 characters, and the strict decoding below would reject a
  // newline.
  encoded.replace('\n', QByteArray());
  const auto bytes = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes) throw FormatException("stored file: unreadable bytes");
  file.bytes = *bytes;
  file.contentType = row.at(2).value_or("");
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // ends in the FormatException below.
  const auto metadata = nlohmann::json::parse(row.at(3).value_or(""), nullptr, false);
  if (!metadata.is_object()) throw FormatException("stored file: unreadable metadata");
  for (const auto& [key, value] : metadata.items()) {
    if (!value.is_string()) throw FormatException("stored file: unreadable metadata");
    file.customMetadata.emplace(key, value.get<std::string>());
  }
  file.uploadedAt = Instant::fromMicrosSinceEpoch(std::stoll(row.at(4).value_or("0")));
  return file;
}

void PostgresUploadStorage::saveFile(const StoredFile& file) {
  // Starting from an object makes empty metadata "{}"; a default json value would be dumped as
  // "null", which loadFile rejects.
  nlohmann::json metadata = nlohmann::json::object();
  for (const auto& [key, value] : file.customMetadata) metadata[key] = value;
  runOnce(*connection_,
          "INSERT INTO uploads(path, bytes, content_type, custom_metadata, uploaded_at) "
          "VALUES ($1, decode($2, 'base64'), $3, $4, $5) ON CONFLICT (path) DO UPDATE SET bytes = excluded.bytes, "
          "content_type = excluded.content_type, custom_metadata = excluded.custom_metadata, "
          "uploaded_at = excluded.uploaded_at",
          {file.path, file.bytes.toBase64().toStdString(), file.contentType, metadata.dump(),
           std::to_string(file.uploadedAt.microsSinceEpoch())});
}

// A path with no row deletes nothing and is no error.
void PostgresUploadStorage::removeFile(const std::string& path) {
  runOnce(*connection_, "DELETE FROM uploads WHERE path = $1", {path});
}

}  // namespace quorvel::cloud
