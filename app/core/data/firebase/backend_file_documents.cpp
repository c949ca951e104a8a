#include "core/data/firebase/backend_file_stores.h"

#include "core/data/firestore/value_json.h"

namespace quorvel::cloud {

std::map<ResourcePath, StoredVersion> FileDocumentPersistence::loadDocuments() {
  std::map<ResourcePath, StoredVersion> documents;
  auto query = file_->database().prepare("SELECT path, version, data FROM documents");
  while (query.step()) {
    StoredVersion stored;
    stored.version = query.columnInt64(1);
    // A deleted document keeps its version, so a transaction that saw it missing still notices
    // a create-and-delete in between.
    if (!query.isNull(2)) stored.data = decodeDocument(query.columnText(2));
    documents.emplace(ResourcePath::parse(query.columnText(0)), std::move(stored));
  }
  return documents;
}

void FileDocumentPersistence::saveDocuments(const std::map<ResourcePath, StoredVersion>& changed) {
  auto& database = file_->database();
  database.immediateTransaction([&] {
    auto upsert = database.prepare(
        "INSERT INTO documents(path, version, data) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(path) DO UPDATE SET version = excluded.version, data = excluded.data");
    for (const auto& [path, stored] : changed) {
      upsert.bindText(1, path.toString());
      upsert.bindInt64(2, stored.version);
      if (stored.data) {
        upsert.bindText(3, encodeDocument(*stored.data));
      } else {
        upsert.bindNull(3);
      }
      upsert.run();
    }
  });
}

}  // namespace quorvel::cloud
