#pragma once

// A write body's view of one transaction attempt. put/merge/change/remove only record the write;
// nothing reaches the server until the body has finished. The queries are plain server reads,
// not protected by the transaction: a body that must be sure of a document reads it with read().

#include "core/data/firestore/collection_reference.h"
#include "core/data/firestore/document_reference.h"

#include <QCoroTask>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

struct StoredDocument {
  bool exists = false;
  std::optional<cloud::ValueMap> data;  // none when the document does not exist
};

// Pairs of a document's data and its id (the last segment of its path).
using QueriedDocuments = std::vector<std::pair<cloud::ValueMap, std::string>>;

class SetUpWrite {
 public:
  virtual ~SetUpWrite() = default;
  virtual QCoro::Task<StoredDocument> read(cloud::DocumentReference document) = 0;
  virtual void put(const cloud::DocumentReference& document, cloud::ValueMap data) = 0;
  virtual void merge(const cloud::DocumentReference& document, cloud::ValueMap data) = 0;
  // The transaction fails with "not-found" when the document does not exist.
  virtual void change(const cloud::DocumentReference& document, cloud::ValueMap data) = 0;
  virtual void remove(const cloud::DocumentReference& document) = 0;
  virtual QCoro::Task<QueriedDocuments> queryAll(cloud::CollectionReference collection) = 0;
  virtual QCoro::Task<QueriedDocuments> queryEqual(cloud::CollectionReference collection, std::string field,
                                                   cloud::Value value) = 0;
  virtual QCoro::Task<QueriedDocuments> queryContaining(cloud::CollectionReference collection, std::string field,
                                                        cloud::Value value) = 0;
};

// Writes nothing: counts the documents given to put, to size a planned change. Reading refuses.
class DryRunWrite final : public SetUpWrite {
 public:
  int puts() const { return puts_; }
  QCoro::Task<StoredDocument> read(cloud::DocumentReference document) override;
  void put(const cloud::DocumentReference&, cloud::ValueMap) override { ++puts_; }
  void merge(const cloud::DocumentReference&, cloud::ValueMap) override {}
  void change(const cloud::DocumentReference&, cloud::ValueMap) override {}
  void remove(const cloud::DocumentReference&) override {}
  QCoro::Task<QueriedDocuments> queryAll(cloud::CollectionReference collection) override;
  QCoro::Task<QueriedDocuments> queryEqual(cloud::CollectionReference collection, std::string field,
                                           cloud::Value value) override;
  QCoro::Task<QueriedDocuments> queryContaining(cloud::CollectionReference collection, std::string field,
                                                cloud::Value value) override;

 private:
  int puts_ = 0;
};

}  // namespace quorvel
