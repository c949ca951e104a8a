/*
 * Builds queries by copying and hands the finished spec to the client, which does the reading and
 * listening. A collection reference is itself a Query whose spec has only a path, so a chain can
 * start from it directly. It also makes document references below that path.
 */
#include "core/data/firestore/collection_reference.h"
#include "core/data/firestore/auto_id.h"
#include "core/data/firestore/cloud_client.h"

namespace quorvel::cloud {

// The filter goes onto a copy, so the query it is called on stays unchanged and several queries
// can branch from it. Filters add up and a document must pass them all.
Query Query::whereEqualTo(std::string field, Value value) const {
  Query next = *this;
  next.spec_.filters.push_back(QueryFilter{std::move(field), QueryFilter::Op::equal, std::move(value)});
  return next;
}

Query Query::whereArrayContains(std::string field, Value value) const {
  Query next = *this;
  next.spec_.filters.push_back(QueryFilter{std::move(field), QueryFilter::Op::arrayContains, std::move(value)});
  return next;
}

Query Query::whereGreaterThan(std::string field, Value value) const {
  Query next = *this;
  next.spec_.filters.push_back(QueryFilter{std::move(field), QueryFilter::Op::greaterThan, std::move(value)});
  return next;
}

// Call order matters: the first field sorts, and each later one only breaks ties left by those
// before it.
Query Query::orderBy(std::string field, bool descending) const {
  Query next = *this;
  next.spec_.orderBy.push_back(QueryOrder{std::move(field), descending});
  return next;
}

// Replaces an earlier limit, so limit(10).limit(5) leaves 5.
Query Query::limit(std::size_t count) const {
  Query next = *this;
  next.spec_.limit = count;
  return next;
}

QCoro::Task<QuerySnapshot> Query::get(Source source) const { return client_->runQuery(spec_, source); }

ListenerRegistration Query::listen(QueryListener onNext, ListenerErrorHandler onError, MetadataChanges metadata) const {
  return client_->listenQuery(spec_, std::move(onNext), std::move(onError), metadata);
}

CollectionReference::CollectionReference(std::shared_ptr<CloudClient> client, ResourcePath path)
    : Query(std::move(client), QuerySpec{std::move(path), {}, {}, std::nullopt}) {}

DocumentReference CollectionReference::doc(std::string_view id) const {
  return DocumentReference(client_, spec_.collection.child(id));
}

DocumentReference CollectionReference::newDoc() const { return doc(newAutoId()); }

// The id is chosen before the write starts. If the write fails, the co_await throws and the caller
// gets no reference.
QCoro::Task<DocumentReference> CollectionReference::add(ValueMap data) const {
  const DocumentReference document = newDoc();
  auto written = document.set(std::move(data));
  co_await std::move(written);
  co_return document;
}

}  // namespace quorvel::cloud
