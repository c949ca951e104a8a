#pragma once

// Staged edits by key over the stored values: a key is present exactly while its pending value
// differs from the value last given as current for it. The Categories and Choices tabs keep
// one per kind of value and write every key with one Save.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace quorvel {

template <class K, class V>
class MenuDraft {
 public:
  using Entry = std::pair<K, V>;

  // A change back to `current` removes the key; a new key goes to the end, a changed one keeps
  // its place.
  void change(const K& key, V value, const V& current) {
    auto found = find(key);
    if (value == current) {
      if (found != entries_.end()) entries_.erase(found);
      return;
    }
    if (found != entries_.end())
      found->second = std::move(value);
    else
      entries_.emplace_back(key, std::move(value));
  }

  // The pending value when staged, else `current`.
  V shown(const K& key, const V& current) const {
    auto found = find(key);
    return found == entries_.end() ? current : found->second;
  }

  bool has(const K& key) const { return find(key) != entries_.end(); }

  // The keys staged to `value`, in draft order.
  std::vector<K> changedTo(const V& value) const {
    std::vector<K> keys;
    for (const Entry& entry : entries_)
      if (entry.second == value) keys.push_back(entry.first);
    return keys;
  }

  std::vector<K> keys() const {
    std::vector<K> keys;
    keys.reserve(entries_.size());
    for (const Entry& entry : entries_) keys.push_back(entry.first);
    return keys;
  }

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

  // After the stored data changed: drops every key whose pending value the store now holds and,
  // when `applies` is given, every key it says no longer belongs to what is edited.
  void settle(const std::function<V(const K&)>& live, const std::function<bool(const K&)>& applies = {}) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) {
                                    if (applies && !applies(entry.first)) return true;
                                    return entry.second == live(entry.first);
                                  }),
                   entries_.end());
  }

  bool operator==(const MenuDraft&) const = default;

 private:
  auto find(const K& key) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.first == key; });
  }
  auto find(const K& key) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.first == key; });
  }

  std::vector<Entry> entries_;
};

}  // namespace quorvel
