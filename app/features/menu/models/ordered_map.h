#pragma once

// A small map that keeps the order its keys were first written in, as stored maps do: a dish's
// own prices are written back in the order they were read, while equality of the records that
// hold them ignores the order (see sameChoicePrices). Copies share their entries until one of
// them changes.

#include "core/providers/shared_list.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvel {

// `Storage` is std::vector for a map held inside another, or SharedList for one a record holds,
// so that the record copies in constant time.
template <class V, template <class> class Storage = SharedList>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, V>;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) set(key, value);
  }

  // Room for `count` entries, so a map read whole allocates once.
  void reserve(std::size_t count) { entries_.reserve(count); }
  // Appends without looking for the key: only for keys known to be new (a stored map's keys).
  void append(std::string key, V value) { entries_.push_back(Entry(std::move(key), std::move(value))); }

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const V* find(std::string_view key) const {
    for (const auto& entry : entries_)
      if (entry.first == key) return &entry.second;
    return nullptr;
  }
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Replaces the value of an existing key in place, else appends.
  void set(std::string key, V value) {
    for (std::size_t at = 0; at < entries_.size(); ++at)
      if (entries_[at].first == key) {
        editable()[at].second = std::move(value);
        return;
      }
    entries_.push_back(Entry(std::move(key), std::move(value)));
  }
  void erase(std::string_view key) {
    if (!contains(key)) return;
    std::erase_if(editable(), [&](const Entry& entry) { return entry.first == key; });
  }

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // Same entries in the same order.
  bool operator==(const OrderedMap&) const = default;

 private:
  std::vector<Entry>& editable() {
    if constexpr (std::is_same_v<Storage<Entry>, std::vector<Entry>>)
      return entries_;
    else
      return entries_.edit();
  }

  Storage<Entry> entries_;
};

template <class T>
using PlainList = std::vector<T>;

// A dish's own price of each answer id of one choice.
using AnswerPrices = OrderedMap<double, PlainList>;
// A dish's own prices by choice id.
using ChoicePrices = OrderedMap<AnswerPrices>;

}  // namespace quorvel
