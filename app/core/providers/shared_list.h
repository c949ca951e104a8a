#pragma once

// A list that copies in constant time: copies share one immutable storage, and a change through
// one of them copies the elements first when another still holds them. Lists held in provider
// state (the menu's, the live order list) are handed to every listener and derived provider;
// sharing keeps those hand-offs from copying thousands of records each time.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace quorvel {

template <class T>
class SharedList {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = const T&;
  using const_reference = const T&;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;

  SharedList() = default;
  SharedList(std::vector<T> items)  // NOLINT(google-explicit-constructor): a list stands for a vector
      : items_(items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items))) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  const std::vector<T>& vector() const { return items_ ? *items_ : emptyVector(); }
  operator const std::vector<T>&() const { return vector(); }  // NOLINT(google-explicit-constructor)

  bool empty() const { return !items_ || items_->empty(); }
  size_type size() const { return items_ ? items_->size() : 0; }
  const_iterator begin() const { return vector().begin(); }
  const_iterator end() const { return vector().end(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  const T& operator[](size_type at) const { return (*items_)[at]; }
  const T& front() const { return items_->front(); }
  const T& back() const { return items_->back(); }

  // Changes copy the elements first while another list shares them.
  void push_back(T item) { own().push_back(std::move(item)); }
  void reserve(size_type count) { own().reserve(count); }
  void clear() { items_.reset(); }
  // The elements to change in place (copied first when shared).
  std::vector<T>& edit() { return own(); }

  // Whether both share one storage (then they are equal without comparing elements).
  bool sharesWith(const SharedList& other) const { return items_ == other.items_; }

  bool operator==(const SharedList& other) const { return items_ == other.items_ || vector() == other.vector(); }
  friend bool operator==(const SharedList& list, const std::vector<T>& other) { return list.vector() == other; }

 private:
  static const std::vector<T>& emptyVector() {
    static const std::vector<T> none;
    return none;
  }
  std::vector<T>& own() {
    if (!items_)
      items_ = std::make_shared<std::vector<T>>();
    else if (items_.use_count() > 1)
      items_ = std::make_shared<std::vector<T>>(*items_);
    return *items_;
  }

  std::shared_ptr<std::vector<T>> items_;
};

}  // namespace quorvel
