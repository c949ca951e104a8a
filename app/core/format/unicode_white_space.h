#pragma once

// The one white-space class of the till: the Unicode White_Space characters and the byte-order
// mark (ECMAScript's \s, plus U+0085). Trimming typed text, name keys and the crash scrubber's
// patterns all use it, so two texts that look the same to staff are treated the same everywhere.
// Header-only and free of dependencies: the error layer below this folder includes it by path.

#include <array>
#include <cstdio>
#include <string>

namespace quorvel {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

inline constexpr std::array<CodePointRange, 11> kUnicodeWhiteSpace{{
    {0x09, 0x0D},
    {0x20, 0x20},
    {0x85, 0x85},
    {0xA0, 0xA0},
    {0x1680, 0x1680},
    {0x2000, 0x200A},
    {0x2028, 0x2029},
    {0x202F, 0x202F},
    {0x205F, 0x205F},
    {0x3000, 0x3000},
    {0xFEFF, 0xFEFF},
}};

// Every member lies in the Basic Multilingual Plane, so a single UTF-16 code unit can be tested.
constexpr bool isUnicodeWhiteSpace(char32_t c) {
  if (c > 0xFEFF) return false;
  for (const auto& range : kUnicodeWhiteSpace)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

// The class's members in PCRE2 syntax for use inside [...] (ranges as \x{A}-\x{B}).
inline std::string unicodeWhiteSpaceClassBody() {
  std::string body;
  char buffer[32];
  for (const auto& range : kUnicodeWhiteSpace) {
    if (range.first == range.last)
      std::snprintf(buffer, sizeof buffer, "\\x{%X}", unsigned(range.first));
    else
      std::snprintf(buffer, sizeof buffer, "\\x{%X}-\\x{%X}", unsigned(range.first), unsigned(range.last));
    body += buffer;
  }
  return body;
}

}  // namespace quorvel
