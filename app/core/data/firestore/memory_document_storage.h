#pragma once

// Documents in memory: the tests' server and the default of a store given no storage.

#include "core/data/firestore/document_storage.h"

namespace quorvel::cloud {

class MemoryDocumentStorage final : public DocumentStorage {
 public:
  StoredVersion get(const ResourcePath& document) override;
  std::vector<std::pair<ResourcePath, StoredVersion>> scan(const ResourcePath& prefix) override;
  bool commit(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
              const std::map<ResourcePath, std::int64_t>& expected) override;

 private:
  std::map<ResourcePath, StoredVersion> documents_;
  std::int64_t nextVersion_ = 1;
};

}  // namespace quorvel::cloud
