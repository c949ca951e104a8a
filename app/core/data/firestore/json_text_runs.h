#pragma once

// Runs of plain JSON text, which the tagged JSON writer and the network's JSON reader pass eight
// bytes at a time: bytes that are neither a control character, a quote, a backslash nor part of
// a multi-byte character.

#include <cstdint>
#include <cstring>

namespace quorvel::cloud {

// Whether any of the 8 bytes from `at` needs a look of its own.
inline bool anyNotPlain(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  // Nonzero exactly when some byte of v is below n (n at most 0x80).
  const auto anyBelow = [](std::uint64_t v, std::uint64_t n) { return (v - kOnes * n) & ~v & kHighs; };
  return ((word & kHighs) | anyBelow(word, 0x20) | anyBelow(word ^ (kOnes * '"'), 1) |
          anyBelow(word ^ (kOnes * '\\'), 1)) != 0;
}

}  // namespace quorvel::cloud
