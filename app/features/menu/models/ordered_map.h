#pragma once

// A small map that keeps the order its keys were first written in, as stored maps do: a dish's
// own prices are written back in the order they were read, while equality of the records that
// hold them ignores the order (see sameChoicePrices). Copies share their entries until one of
// them changes.

#include "core/providers/shared_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvel {

// A list that keeps its first N elements inside itself and moves them all to the heap only past
// that. A dish's own prices of one choice are a few answers: held inline, a menu of thousands of
// dishes reads, compares and frees them without an allocation each.
template <class T, std::size_t N>
class InlineList {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  InlineList() = default;
  InlineList(const InlineList& other) {
    reserve(other.size_);
    for (const T& item : other) push_back(item);
  }
  InlineList(InlineList&& other) noexcept { take(other); }
  InlineList& operator=(const InlineList& other) {
    if (this != &other) {
      InlineList copy(other);
      release();
      take(copy);
    }
    return *this;
  }
  InlineList& operator=(InlineList&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~InlineList() { release(); }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T* begin() { return items(); }
  T* end() { return items() + size_; }
  const T* begin() const { return items(); }
  const T* end() const { return items() + size_; }
  T& operator[](std::size_t at) { return items()[at]; }
  const T& operator[](std::size_t at) const { return items()[at]; }

  void reserve(std::size_t count) {
    if (count > capacity_) moveTo(count);
  }
  void push_back(T item) {
    if (size_ == capacity_) moveTo(capacity_ * 2);
    ::new (static_cast<void*>(items() + size_)) T(std::move(item));
    ++size_;
  }
  // Removes [first, last), keeping the order of the rest.
  T* erase(T* first, T* last) {
    T* kept = std::move(last, end(), first);
    std::destroy(kept, end());
    size_ -= static_cast<std::size_t>(last - first);
    return first;
  }

  friend bool operator==(const InlineList& a, const InlineList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  T* items() { return heap_ ? heap_ : std::launder(reinterpret_cast<T*>(inline_)); }
  const T* items() const { return heap_ ? heap_ : std::launder(reinterpret_cast<const T*>(inline_)); }

  void moveTo(std::size_t capacity) {
    T* fresh = std::allocator<T>().allocate(capacity);
    std::uninitialized_move(begin(), end(), fresh);
    std::destroy(begin(), end());
    if (heap_) std::allocator<T>().deallocate(heap_, capacity_);
    heap_ = fresh;
    capacity_ = capacity;
  }
  // Takes the other's elements, leaving it empty; this one must be empty.
  void take(InlineList& other) noexcept {
    if (other.heap_) {
      heap_ = std::exchange(other.heap_, nullptr);
      capacity_ = std::exchange(other.capacity_, N);
    } else {
      std::uninitialized_move(other.begin(), other.end(), items());
      std::destroy(other.begin(), other.end());
    }
    size_ = std::exchange(other.size_, 0);
  }
  void release() noexcept {
    std::destroy(begin(), end());
    if (heap_) std::allocator<T>().deallocate(heap_, capacity_);
    heap_ = nullptr;
    capacity_ = N;
    size_ = 0;
  }

  alignas(T) std::byte inline_[N * sizeof(T)];
  T* heap_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = N;
};

// `Storage` is InlineList for a small map held inside another, or SharedList for one a record
// holds, so that the record copies in constant time.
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
    auto& entries = editable();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.first == key; }),
                  entries.end());
  }

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // Same entries in the same order.
  bool operator==(const OrderedMap&) const = default;

 private:
  auto& editable() {
    if constexpr (std::is_same_v<Storage<Entry>, SharedList<Entry>>)
      return entries_.edit();
    else
      return entries_;
  }

  Storage<Entry> entries_;
};

// Four answers of a choice fit inline; more spill to the heap.
template <class T>
using FewInline = InlineList<T, 4>;

// A dish's own price of each answer id of one choice.
using AnswerPrices = OrderedMap<double, FewInline>;
// A dish's own prices by choice id.
using ChoicePrices = OrderedMap<AnswerPrices>;

}  // namespace quorvel
