/*
 * Keeps versioned documents in one SQLite table of path, version and encoded data. A read turns a
 * row into a StoredVersion, which has a version but no data for a deleted document and is a
 * default one where there is no row. A commit first compares the versions its caller expects with
 * the table, then gives each write a number from one counter, which the constructor picks up from
 * the highest version stored.
 */
#include "core/data/firebase/backend_file_stores.h"

#include "core/data/firestore/value_json.h"

namespace quorvel::cloud {
namespace {

// The data column must come right after the version column: get() passes 0, and scan() passes 1
// because its rows begin with the path.
StoredVersion fileStoredVersion(SqliteStatement& row, int versionColumn) {
  StoredVersion stored;
  stored.version = row.columnInt64(versionColumn);
  // A deleted document keeps its version, so a transaction that saw it missing still notices
  // a create-and-delete in between.
  if (!row.isNull(versionColumn + 1)) stored.data = decodeDocument(row.columnText(versionColumn + 1));
  return stored;
}

}  // namespace

FileDocumentStorage::FileDocumentStorage(std::shared_ptr<BackendFile> file) : file_(std::move(file)) {
  // The file has one opener at a time, so the counter cannot be raced.
  auto last = file_->database().prepare("SELECT COALESCE(MAX(version), 0) FROM documents");
  // An empty table yields 0, so the first version is 1; a highest version of 41 makes the next one
  // 42. Deleted documents still have their rows, so their versions count too.
  if (last.step()) nextVersion_ = last.columnInt64(0) + 1;
}

StoredVersion FileDocumentStorage::get(const ResourcePath& document) {
  auto query = file_->database().prepare("SELECT version, data FROM documents WHERE path = ?1");
  query.bindText(1, document.toString());
  return query.step() ? fileStoredVersion(query, 0) : StoredVersion{};
}

std::vector<std::pair<ResourcePath, StoredVersion>> FileDocumentStorage::scan(const ResourcePath& prefix) {
  std::vector<std::pair<ResourcePath, StoredVersion>> found;
  // The paths below "a/b" sort from "a/b/" to just before "a/b0" ('0' follows '/').
  auto query = prefix.empty()
                   ? file_->database().prepare("SELECT path, version, data FROM documents")
                   : file_->database().prepare(
                         "SELECT path, version, data FROM documents WHERE path = ?1"
                         " OR (path >= ?1 || '/' AND path < ?1 || '0')");
  // Only the query for a prefix has a parameter to bind. With "a/b" it finds "a/b" itself and
  // "a/b/c/d", but not "a/bc", since 'c' sorts after '0'.
  if (!prefix.empty()) query.bindText(1, prefix.toString());
  while (query.step()) found.emplace_back(ResourcePath::parse(query.columnText(0)), fileStoredVersion(query, 1));
  return found;
}

bool FileDocumentStorage::commit(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
                                 const std::map<ResourcePath, std::int64_t>& expected) {
  auto& database = file_->database();
  // Counts on a copy, so a refused or failed commit leaves nextVersion_ where it was.
  std::int64_t next = nextVersion_;
  // Every expected version is compared before the first write and inside the same transaction, so
  // one mismatch returns false with no document changed.
  const bool written = database.immediateTransaction([&] {
    for (const auto& [path, version] : expected)
      if (get(path).version != version) return false;
    auto upsert = database.prepare(
        "INSERT INTO documents(path, version, data) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(path) DO UPDATE SET version = excluded.version, data = excluded.data");
    // Each path gets a version of its own, in path order: with the counter at 7, three changes are
    // stored as 7, 8 and 9, and the next commit starts at 10.
    for (const auto& [path, data] : changed) {
      upsert.bindText(1, path.toString());
      upsert.bindInt64(2, next++);
      if (data) {
        upsert.bindText(3, encodeDocument(*data));
      } else {
        upsert.bindNull(3);
      }
      upsert.run();
    }
    return true;
  });
  if (written) nextVersion_ = next;
  return written;
}

}  // namespace quorvel::cloud
