#pragma once

#include <cstddef>
#include <functional>

namespace quorvel {

template <class T>
void hashCombine(std::size_t& seed, const T& value) {
  seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Doubles hash by value, with 0.0 and -0.0 (equal numbers) alike.
inline std::size_t hashNumber(double value) { return std::hash<double>{}(value == 0.0 ? 0.0 : value); }

}  // namespace quorvel
