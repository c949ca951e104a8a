#include "features/menu/data/linked_reads.h"

#include <algorithm>
#include <set>

namespace quorvel::menu_reads {

QCoro::Task<std::vector<std::pair<std::string, StoredDocument>>> readAll(SetUpWrite& write,
                                                                         cloud::CollectionReference collection,
                                                                         std::vector<std::string> ids) {
  // References first (a bad id throws before anything is asked); then every read is on its way
  // (tasks start when made) before the first is awaited.
  std::vector<cloud::DocumentReference> documents;
  documents.reserve(ids.size());
  for (const auto& id : ids) documents.push_back(collection.doc(id));
  std::vector<QCoro::Task<StoredDocument>> reads;
  reads.reserve(ids.size());
  for (const auto& document : documents) reads.push_back(write.read(document));
  std::vector<std::pair<std::string, StoredDocument>> stored;
  stored.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto& read = reads[i];
    stored.emplace_back(ids[i], co_await read);
  }
  co_return stored;
}

std::vector<std::string> withoutRepeats(const std::vector<std::string>& ids) {
  std::vector<std::string> kept;
  std::set<std::string> seen;
  for (const auto& id : ids)
    if (seen.insert(id).second) kept.push_back(id);
  return kept;
}

}  // namespace quorvel::menu_reads
