/*
 * Keeps documents in a path-ordered map and gives each written one a fresh version number, which
 * commit() compares to detect changes since a caller's read.
 */
#include "core/data/firestore/memory_document_storage.h"

namespace quorvel::cloud {

StoredVersion MemoryDocumentStorage::get(const ResourcePath& document) {
  const auto it = documents_.find(document);
  return it == documents_.end() ? StoredVersion{} : it->second;
}

std::vector<std::pair<ResourcePath, StoredVersion>> MemoryDocumentStorage::scan(const ResourcePath& prefix) {
  std::vector<std::pair<ResourcePath, StoredVersion>> found;
  // Relies on path order placing everything under a prefix in one run, starting at lower_bound.
  for (auto it = documents_.lower_bound(prefix); it != documents_.end() && prefix.isPrefixOf(it->first); ++it)
    found.emplace_back(it->first, it->second);
  return found;
}

bool MemoryDocumentStorage::commit(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
                                   const std::map<ResourcePath, std::int64_t>& expected) {
  // All expectations are checked before anything is written, so a mismatch leaves the store
  // untouched.
  for (const auto& [path, version] : expected)
    if (get(path).version != version) return false;
  // An empty optional is stored with a new version rather than erased, so a stale expectation
  // still fails after a deletion.
  for (const auto& [path, data] : changed) documents_[path] = StoredVersion{data, nextVersion_++};
  return true;
}

}  // namespace quorvel::cloud
