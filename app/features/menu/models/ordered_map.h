#pragma once

// A small map that keeps the order its keys were first written in, as stored maps do: a dish's
// own prices are written back in the order they were read, while equality of the records that
// hold them ignores the order (see sameChoicePrices).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

template <class V>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, V>;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) set(key, value);
  }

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
    for (auto& entry : entries_)
      if (entry.first == key) {
        entry.second = std::move(value);
        return;
      }
    entries_.emplace_back(std::move(key), std::move(value));
  }
  void erase(std::string_view key) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.first == key; });
  }

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // Same entries in the same order.
  bool operator==(const OrderedMap&) const = default;

 private:
  std::vector<Entry> entries_;
};

// A dish's own price of each answer id of one choice.
using AnswerPrices = OrderedMap<double>;
// A dish's own prices by choice id.
using ChoicePrices = OrderedMap<AnswerPrices>;

}  // namespace quorvel
