#pragma once

// Writes that land together or not at all.

#include "core/data/firestore/document_reference.h"
#include "core/data/firestore/write_operation.h"

namespace quorvel::cloud {

class WriteBatch {
 public:
  explicit WriteBatch(std::shared_ptr<CloudClient> client) : client_(std::move(client)) {}

  WriteBatch& set(const DocumentReference& document, ValueMap data);
  WriteBatch& merge(const DocumentReference& document, ValueMap data);
  WriteBatch& update(const DocumentReference& document, ValueMap data);
  WriteBatch& remove(const DocumentReference& document);

  const WriteList& writes() const { return writes_; }
  // Sends the writes; completes when the server applied all of them. Commit once.
  QCoro::Task<void> commit();

 private:
  WriteBatch& record(WriteOperation::Kind kind, const DocumentReference& document, ValueMap data);
  std::shared_ptr<CloudClient> client_;
  WriteList writes_;
  bool committed_ = false;
};

}  // namespace quorvel::cloud
