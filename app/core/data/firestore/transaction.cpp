/*
 * Collects the writes of a transaction attempt and of a write batch as WriteOperation entries in
 * call order, and hands reads and commits to the shared client. Transaction's write methods funnel
 * through record and send nothing themselves, while its reads go to the client at once along with
 * the map of read versions. WriteBatch records in the same way but sends its own list through
 * commit, which also closes the batch to further writes.
 */
#include "core/data/firestore/transaction.h"

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/write_batch.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

namespace quorvel::cloud {

QCoro::Task<DocumentSnapshot> Transaction::get(const DocumentReference& document) {
  // The throw happens in the call itself, before there is a task to await, because this function
  // passes on the client's task and is not a coroutine.
  if (!writes_.empty())
    throw CloudException("invalid-argument", "Every read of a transaction must come before its writes.");
  // The client gets the address of readVersions_, so the transaction must stay alive until the
  // returned task has finished.
  return client_->transactionRead(document.path(), &readVersions_);
}

void Transaction::record(WriteOperation::Kind kind, const DocumentReference& document, ValueMap data) {
  writes_.push_back(WriteOperation{kind, document.path(), std::move(data)});
}

void Transaction::set(const DocumentReference& document, ValueMap data) {
  record(WriteOperation::Kind::set, document, std::move(data));
}
void Transaction::merge(const DocumentReference& document, ValueMap data) {
  record(WriteOperation::Kind::merge, document, std::move(data));
}
void Transaction::update(const DocumentReference& document, ValueMap data) {
  record(WriteOperation::Kind::update, document, std::move(data));
}
void Transaction::remove(const DocumentReference& document) { record(WriteOperation::Kind::remove, document, {}); }

WriteBatch& WriteBatch::record(WriteOperation::Kind kind, const DocumentReference& document, ValueMap data) {
  if (committed_) throw StateError("a write batch is committed once");
  writes_.push_back(WriteOperation{kind, document.path(), std::move(data)});
  return *this;
}

WriteBatch& WriteBatch::set(const DocumentReference& document, ValueMap data) {
  return record(WriteOperation::Kind::set, document, std::move(data));
}
WriteBatch& WriteBatch::merge(const DocumentReference& document, ValueMap data) {
  return record(WriteOperation::Kind::merge, document, std::move(data));
}
WriteBatch& WriteBatch::update(const DocumentReference& document, ValueMap data) {
  return record(WriteOperation::Kind::update, document, std::move(data));
}
WriteBatch& WriteBatch::remove(const DocumentReference& document) {
  return record(WriteOperation::Kind::remove, document, {});
}

QCoro::Task<void> WriteBatch::commit() {
  if (committed_) throw StateError("a write batch is committed once");
  // Set before sending, so the batch stays closed even when the commit fails; trying again takes a
  // new batch.
  committed_ = true;
  return client_->commit(writes_);
}

std::optional<Value> DocumentSnapshot::get(std::string_view field) const {
  // A missing document and a missing field both give nullopt, whereas a field that holds null
  // gives a Value of kind null.
  if (!data_) return std::nullopt;
  const Value* value = data_->find(field);
  return value ? std::optional<Value>(*value) : std::nullopt;
}

}  // namespace quorvel::cloud
