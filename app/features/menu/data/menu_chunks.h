#pragma once

// Long menu work cut into pieces that each fit one transaction.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace quorvel {

inline constexpr std::size_t kMenuChunk = 400;

// Consecutive pieces of 400, the last one shorter; none for an empty list.
template <class T>
std::vector<std::vector<T>> chunkedForBatch(const std::vector<T>& list) {
  std::vector<std::vector<T>> pieces;
  for (std::size_t at = 0; at < list.size(); at += kMenuChunk)
    pieces.emplace_back(list.begin() + std::ptrdiff_t(at),
                        list.begin() + std::ptrdiff_t(std::min(at + kMenuChunk, list.size())));
  return pieces;
}

// Pieces in order whose write counts add up to at most 400; an item counting more than 400 forms
// a piece by itself.
template <class T>
std::vector<std::vector<T>> chunkedByWrites(const std::vector<T>& items,
                                            const std::function<std::size_t(const T&)>& writesOf) {
  std::vector<std::vector<T>> pieces;
  std::vector<T> current;
  std::size_t total = 0;
  for (const auto& item : items) {
    const std::size_t writes = writesOf(item);
    if (!current.empty() && total + writes > kMenuChunk) {
      pieces.push_back(std::move(current));
      current.clear();
      total = 0;
    }
    current.push_back(item);
    total += writes;
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

}  // namespace quorvel
