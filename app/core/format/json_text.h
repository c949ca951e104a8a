#pragma once

// JSON text as every JSON writer and reader of the app handles it: plain runs passed eight bytes
// at a time, and one quoted text written with the escapes JSON needs and nothing more.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvel {

// Whether any of the 8 bytes from `at` needs a look of its own: a control character, a quote, a
// backslash or a byte of a multi-byte character.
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

// Appends `text` quoted: UTF-8 passed through, quotes, backslashes and control characters escaped
// (\b \f \n \r \t, others as \u00xx). False when the text is not valid UTF-8; `out` is then
// half written, for the caller to drop.
bool appendJsonText(std::string& out, std::string_view text);

}  // namespace quorvel
