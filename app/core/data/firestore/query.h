/*
 * Pairs a query spec with the client that runs it; chained steps only produce new specs, and
 * nothing reaches the client until get or listen.
 */
#pragma once

#include "core/data/firestore/document_reference.h"
#include "core/data/firestore/query_spec.h"

#include <memory>

namespace quorvel::cloud {

using QueryListener = std::function<void(const QuerySnapshot&)>;

// A query over one collection, built by chaining; each step gives a new query.
class Query {
 public:
  // Leaves the client null, so get and listen, which dereference it, must not be called on such a
  // query.
  Query() = default;
  Query(std::shared_ptr<CloudClient> client, QuerySpec spec) : client_(std::move(client)), spec_(std::move(spec)) {}

  Query whereEqualTo(std::string field, Value value) const;
  Query whereArrayContains(std::string field, Value value) const;
  Query whereGreaterThan(std::string field, Value value) const;
  Query orderBy(std::string field, bool descending = false) const;
  Query limit(std::size_t count) const;

  // Refers into this query, so don't keep it from a temporary such as query.limit(1).
  const QuerySpec& spec() const { return spec_; }
  const std::shared_ptr<CloudClient>& client() const { return client_; }

  QCoro::Task<QuerySnapshot> get(Source source = Source::standard) const;
  ListenerRegistration listen(QueryListener onNext, ListenerErrorHandler onError,
                              MetadataChanges metadata = MetadataChanges::exclude) const;

 protected:
  // Copies made by chaining share this one client.
  std::shared_ptr<CloudClient> client_;
  QuerySpec spec_;
};

}  // namespace quorvel::cloud
