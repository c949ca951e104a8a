/*
 * Evaluates a query spec against document data held in memory. covers tests a document's path and
 * matches its data, then sortAndLimit arranges the documents that passed. Filtering has to come
 * first, because sorting relies on the ordered fields being present.
 */
#include "core/data/firestore/query_spec.h"

#include <algorithm>

namespace quorvel::cloud {

// Walks one map per path part: for "a.b" it finds "a", steps into its map, then looks up "b". A
// missing part, or a non-map before the last one, gives a null pointer. The result points into
// `data` and lives no longer than it.
const Value* fieldAt(const ValueMap& data, std::string_view dottedField) {
  const ValueMap* map = &data;
  while (true) {
    const auto dot = dottedField.find('.');
    const Value* value = map->find(dottedField.substr(0, dot));
    if (!value || dot == std::string_view::npos) return value;
    map = value->mapOrNull();
    if (!map) return nullptr;
    dottedField = dottedField.substr(dot + 1);
  }
}

bool QuerySpec::matches(const ValueMap& data) const {
  for (const auto& filter : filters) {
    const Value* value = fieldAt(data, filter.field);
    // A missing field fails every filter, even one that compares with null.
    if (!value) return false;
    switch (filter.op) {
      case QueryFilter::Op::equal:
        if (!queryEquals(*value, filter.value)) return false;
        break;
      case QueryFilter::Op::arrayContains: {
        const auto* array = value->arrayOrNull();
        if (!array || std::none_of(array->begin(), array->end(),
                                   [&](const Value& element) { return queryEquals(element, filter.value); }))
          return false;
        break;
      }
      case QueryFilter::Op::greaterThan: {
        // Only values of the same kind compare (numbers with numbers, texts with texts, ...).
        const bool bothNumbers = value->isNumber() && filter.value.isNumber();
        if (!bothNumbers && value->kind() != filter.value.kind()) return false;
        if (queryCompare(*value, filter.value) <= 0) return false;
        break;
      }
    }
  }
  for (const auto& order : orderBy)
    if (!fieldAt(data, order.field)) return false;
  return true;
}

bool QuerySpec::covers(const ResourcePath& path) const {
  return path.isDocument() && path.parent() == collection;
}

// Every document must already have passed matches, since the comparison dereferences each ordered
// field unchecked. Equal documents fall back to ascending path even when the fields descend, which
// keeps the limit's cut repeatable. A limit of 0 empties the list.
void QuerySpec::sortAndLimit(std::vector<std::pair<ResourcePath, ValueMap>>& documents) const {
  std::stable_sort(documents.begin(), documents.end(), [&](const auto& a, const auto& b) {
    for (const auto& order : orderBy) {
      int c = queryCompare(*fieldAt(a.second, order.field), *fieldAt(b.second, order.field));
      if (order.descending) c = -c;
      if (c != 0) return c < 0;
    }
    return a.first < b.first;
  });
  if (limit && documents.size() > *limit) documents.resize(*limit);
}

}  // namespace quorvel::cloud
