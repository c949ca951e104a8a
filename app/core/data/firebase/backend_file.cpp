#include "core/data/firebase/backend_file.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/errors/file_error.h"

#include <QByteArray>
#include <QFile>

#include <sodium.h>
#include <sqlite3.h>

#include <chrono>

namespace quorvel::cloud {
namespace {

constexpr std::int32_t kApplicationId = 0x51525643;  // "QRVC"
constexpr std::int32_t kSchemaVersion = 1;
constexpr std::size_t kSigningKeyBytes = 32;
constexpr std::string_view kSigningKeySetting = "token_signing_key";

constexpr std::string_view kSchema = R"(
CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE documents(path TEXT PRIMARY KEY, version INTEGER NOT NULL, data TEXT);
CREATE TABLE accounts(uid TEXT PRIMARY KEY, email TEXT NOT NULL, password_hash TEXT NOT NULL,
  email_verified INTEGER NOT NULL, disabled INTEGER NOT NULL, display_name TEXT NOT NULL,
  created_at INTEGER NOT NULL);
CREATE TABLE sessions(token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL);
CREATE TABLE action_codes(code_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, mail TEXT NOT NULL);
CREATE TABLE outbox(seq INTEGER PRIMARY KEY, mail TEXT NOT NULL);
CREATE TABLE files(path TEXT PRIMARY KEY, bytes BLOB NOT NULL, content_type TEXT NOT NULL,
  custom_metadata TEXT NOT NULL, uploaded_at INTEGER NOT NULL);
)";

const std::string kInUseText =
    "The cloud store file is in use by another copy of Quorvel or another program. Close it and start Quorvel again.";

// One opener at a time: a second one (another copy of the app, a tool) would write its own idea
// of the accounts over the first's. The lock is held until the connection closes; the opener that
// finds it taken is refused before it changes anything.
void takeExclusiveLock(SqliteDatabase& database) {
  database.exec("PRAGMA locking_mode = EXCLUSIVE");
  try {
    database.exec("BEGIN EXCLUSIVE; COMMIT;");
  } catch (const SqliteException& error) {
    if (error.primaryCode() != SQLITE_BUSY && error.primaryCode() != SQLITE_LOCKED) throw;
    throw FileSystemException(kInUseText, file_error_code::sharingViolation);
  }
}

// Password hashes, sessions and the signing key live here: only the owner may read it, whoever
// created the file or changed its mode since.
void restrictToOwner(const QString& path) {
  for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
    if (file != path && !QFile::exists(file)) continue;
    if (!QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
      throw FileSystemException("Couldn't restrict access to the cloud store file.");
  }
}

}  // namespace

std::shared_ptr<BackendFile> BackendFile::open(const QString& path) {
  // A short wait covers a copy that is just closing; a running one is not waited for.
  auto database = SqliteDatabase::open(path, SqliteOpenMode::ReadWriteCreate, std::chrono::milliseconds(500));
  takeExclusiveLock(database);
  database.exec("PRAGMA journal_mode = WAL");
  database.exec("PRAGMA synchronous = FULL");
  // Freed pages are zeroed, so a secret removed from a row is gone from the file too.
  database.exec("PRAGMA secure_delete = ON");
  std::shared_ptr<BackendFile> file(new BackendFile(path, std::move(database)));
  file->prepareSchema();  // refuses a file that is not ours before its mode is touched
  restrictToOwner(path);
  return file;
}

void BackendFile::prepareSchema() {
  database_.immediateTransaction([&] {
    const std::int32_t applicationId = database_.applicationId();
    const std::int32_t version = database_.userVersion();
    if (applicationId == 0 && version == 0) {
      database_.exec(kSchema);
      database_.setApplicationId(kApplicationId);
      database_.setUserVersion(kSchemaVersion);
      return;
    }
    if (applicationId != kApplicationId) throw FormatException("The cloud store file is not one of Quorvel's.");
    if (version > kSchemaVersion) throw FormatException("The cloud store file was written by a newer version of Quorvel.");
    // Files from before action codes were kept only as hashes still hold them in their mails.
    database_.exec(
        "UPDATE action_codes SET mail = json_remove(mail, '$.actionCode')"
        " WHERE json_valid(mail) AND json_type(mail, '$.actionCode') IS NOT NULL;"
        "UPDATE outbox SET mail = json_remove(mail, '$.actionCode')"
        " WHERE json_valid(mail) AND json_type(mail, '$.actionCode') IS NOT NULL;");
  });
}

std::optional<std::string> BackendFile::setting(std::string_view key) {
  auto query = database_.prepare("SELECT value FROM settings WHERE key = ?1");
  query.bindText(1, key);
  if (!query.step()) return std::nullopt;
  return query.columnText(0);
}

void BackendFile::setSetting(std::string_view key, const std::optional<std::string>& value) {
  if (!value) {
    auto remove = database_.prepare("DELETE FROM settings WHERE key = ?1");
    remove.bindText(1, key);
    remove.run();
    return;
  }
  auto upsert = database_.prepare(
      "INSERT INTO settings(key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  upsert.bindText(1, key);
  upsert.bindText(2, std::string_view(*value));
  upsert.run();
}

std::string BackendFile::signingKey() {
  return database_.immediateTransaction([&] {
    if (const auto stored = setting(kSigningKeySetting)) {
      const QByteArray key = QByteArray::fromHex(QByteArray::fromStdString(*stored));
      if (std::size_t(key.size()) < kSigningKeyBytes) throw FormatException("The cloud store's signing key is unreadable.");
      return key.toStdString();
    }
    if (sodium_init() < 0) throw StateError("The password hashing library could not start.");
    std::string key(kSigningKeyBytes, '\0');
    randombytes_buf(key.data(), key.size());
    setSetting(kSigningKeySetting, QByteArray::fromStdString(key).toHex().toStdString());
    return key;
  });
}

}  // namespace quorvel::cloud
