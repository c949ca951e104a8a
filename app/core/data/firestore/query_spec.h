#pragma once

// A query as plain data: the collection, its filters, its order and its limit. The server and
// each device's cache evaluate the same spec, so cached and server answers agree.

#include "core/data/firestore/document_path.h"
#include "core/data/firestore/value.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::cloud {

struct QueryFilter {
  enum class Op { equal, arrayContains, greaterThan };
  std::string field;  // a top-level field name, or a dotted path into maps ("a.b")
  Op op = Op::equal;
  Value value;
  bool operator==(const QueryFilter&) const = default;
};

struct QueryOrder {
  std::string field;
  bool descending = false;
  bool operator==(const QueryOrder&) const = default;
};

struct QuerySpec {
  ResourcePath collection;
  std::vector<QueryFilter> filters;
  std::vector<QueryOrder> orderBy;
  std::optional<std::size_t> limit;

  // Whether a document's data satisfies every filter (ordered fields must be present too).
  bool matches(const ValueMap& data) const;
  // Whether `path` names a document directly in the queried collection.
  bool covers(const ResourcePath& path) const;
  // Sorts (order fields, then the path) and applies the limit.
  void sortAndLimit(std::vector<std::pair<ResourcePath, ValueMap>>& documents) const;

  bool operator==(const QuerySpec&) const = default;
};

// The value at a dotted field path of a map, or none.
const Value* fieldAt(const ValueMap& data, std::string_view dottedField);

}  // namespace quorvel::cloud
