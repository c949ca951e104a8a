/*
 * Carries the SetUpWrite operations over to a cloud transaction. Document reads and writes are
 * forwarded to it, so its rule that reads come before writes applies here too. Queries take
 * another path: they go through serverQuery and do not touch the transaction, so the documents
 * they return do not enter its read versions.
 */
#include "core/data/firestore/transaction_write.h"

namespace quorvel {

// The reference is taken by value so that it lives in the coroutine frame across the await. Since
// this is a coroutine, the error for a read after a write reaches the caller on awaiting the task.
QCoro::Task<StoredDocument> TransactionWrite::read(cloud::DocumentReference document) {
  auto read = transaction_.get(std::move(document));
  const cloud::DocumentSnapshot snapshot = co_await read;
  co_return StoredDocument{snapshot.exists(), snapshot.data()};
}

void TransactionWrite::put(const cloud::DocumentReference& document, cloud::ValueMap data) {
  transaction_.set(document, std::move(data));
}

void TransactionWrite::merge(const cloud::DocumentReference& document, cloud::ValueMap data) {
  transaction_.merge(document, std::move(data));
}

void TransactionWrite::change(const cloud::DocumentReference& document, cloud::ValueMap data) {
  transaction_.update(document, std::move(data));
}

void TransactionWrite::remove(const cloud::DocumentReference& document) { transaction_.remove(document); }

QCoro::Task<QueriedDocuments> TransactionWrite::serverQuery(cloud::Query query) {
  auto read = query.get(cloud::Source::server);
  const cloud::QuerySnapshot snapshot = co_await read;
  QueriedDocuments documents;
  // A document without data becomes an empty map, so each document of the snapshot still yields
  // one entry, in snapshot order.
  for (const auto& document : snapshot.documents())
    documents.emplace_back(document.data().value_or(cloud::ValueMap{}), document.id());
  co_return documents;
}

QCoro::Task<QueriedDocuments> TransactionWrite::queryAll(cloud::CollectionReference collection) {
  // The collection itself serves as the query, with no filter added.
  return serverQuery(collection);
}

QCoro::Task<QueriedDocuments> TransactionWrite::queryEqual(cloud::CollectionReference collection, std::string field,
                                                           cloud::Value value) {
  return serverQuery(collection.whereEqualTo(std::move(field), std::move(value)));
}

QCoro::Task<QueriedDocuments> TransactionWrite::queryContaining(cloud::CollectionReference collection,
                                                                std::string field, cloud::Value value) {
  return serverQuery(collection.whereArrayContains(std::move(field), std::move(value)));
}

}  // namespace quorvel
