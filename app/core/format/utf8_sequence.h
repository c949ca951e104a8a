#pragma once

// Checking UTF-8 one character at a time, for the JSON writers and reader that pass plain ASCII
// in runs and look only at the bytes from 0x80 up.

#include <cstddef>
#include <cstdint>

namespace quorvel {

// The length of the well-formed UTF-8 sequence that starts at `at` with a byte from 0x80 up, or
// 0 when it is not one (a stray continuation byte, an overlong form, a surrogate, beyond
// U+10FFFF or cut short before `end`).
inline std::size_t utf8SequenceAt(const char* at, const char* end) {
  const auto lead = static_cast<unsigned char>(*at);
  std::size_t extra;
  std::uint32_t codePoint;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - at) <= extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(at[k]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return extra + 1;
}

}  // namespace quorvel
