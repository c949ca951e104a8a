/*
 * Declares the SetUpWrite implementation that stages its writes on a cloud transaction. Nothing
 * here commits: recorded writes wait in the transaction, and the query methods share a static
 * helper that needs no transaction.
 */
#pragma once

#include "core/data/firestore/set_up_write.h"
#include "core/data/firestore/transaction.h"

namespace quorvel {

// SetUpWrite over one attempt of a cloud transaction.
class TransactionWrite final : public SetUpWrite {
 public:
  explicit TransactionWrite(cloud::Transaction& transaction) : transaction_(transaction) {}
  // Must come before any put, merge, change or remove on the same transaction.
  QCoro::Task<StoredDocument> read(cloud::DocumentReference document) override;
  void put(const cloud::DocumentReference& document, cloud::ValueMap data) override;
  void merge(const cloud::DocumentReference& document, cloud::ValueMap data) override;
  void change(const cloud::DocumentReference& document, cloud::ValueMap data) override;
  void remove(const cloud::DocumentReference& document) override;
  // The queries may follow writes, but do not show them, as recorded writes have not been sent
  // yet.
  QCoro::Task<QueriedDocuments> queryAll(cloud::CollectionReference collection) override;
  QCoro::Task<QueriedDocuments> queryEqual(cloud::CollectionReference collection, std::string field,
                                           cloud::Value value) override;
  QCoro::Task<QueriedDocuments> queryContaining(cloud::CollectionReference collection, std::string field,
                                                cloud::Value value) override;

  // A query read from the server only.
  static QCoro::Task<QueriedDocuments> serverQuery(cloud::Query query);

 private:
  // Borrowed, so the transaction must outlive this object and any read still running.
  cloud::Transaction& transaction_;
};

}  // namespace quorvel
