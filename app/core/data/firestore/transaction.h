#pragma once

// One attempt of an optimistic transaction. Reads go to the server and remember the version
// they saw; writes are only recorded and are sent together when the body has finished. The
// server refuses the commit when a document read here changed meanwhile, and the client then
// runs the body again (see CloudClient::runTransaction).

#include "core/data/firestore/document_reference.h"
#include "core/data/firestore/write_operation.h"

#include <map>
#include <memory>

namespace quorvel::cloud {

class Transaction {
 public:
  explicit Transaction(std::shared_ptr<CloudClient> client) : client_(std::move(client)) {}
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Every read must come before the first write ("invalid-argument" otherwise).
  QCoro::Task<DocumentSnapshot> get(const DocumentReference& document);
  void set(const DocumentReference& document, ValueMap data);
  void merge(const DocumentReference& document, ValueMap data);
  void update(const DocumentReference& document, ValueMap data);
  void remove(const DocumentReference& document);

  const WriteList& writes() const { return writes_; }
  // Path -> version seen by this attempt's reads (0: the document did not exist).
  const std::map<ResourcePath, std::int64_t>& readVersions() const { return readVersions_; }

 private:
  void record(WriteOperation::Kind kind, const DocumentReference& document, ValueMap data);

  std::shared_ptr<CloudClient> client_;
  WriteList writes_;
  std::map<ResourcePath, std::int64_t> readVersions_;
};

struct TransactionOptions {
  int maxAttempts = 5;
  std::chrono::milliseconds timeout{30'000};
};

}  // namespace quorvel::cloud
