#pragma once

#include "core/sales_domain/stored_fields.h"

#include <cstddef>
#include <utility>

namespace quorvel {

// A stored record's map, written key by key in its stored order. `map[key] = value` searches the
// keys already there and grows the list a step at a time, copying every key as it moves; a
// record's keys are distinct literals, so they go straight onto a list sized up front.
class StoredMapBuilder {
 public:
  explicit StoredMapBuilder(std::size_t keys) : map_(StoredMap::object()) { entries().reserve(keys); }

  template <class Value>
  StoredMapBuilder& add(const char* key, Value&& value) {
    entries().emplace_back(key, StoredMap(std::forward<Value>(value)));
    return *this;
  }

  StoredMap take() { return std::move(map_); }

 private:
  StoredMap::object_t::Container& entries() { return map_.get_ref<StoredMap::object_t&>(); }

  StoredMap map_;
};

}  // namespace quorvel
