/*
 * Trims UTF-8 text without copying it: trimTextView moves two byte offsets inwards, one code point
 * at a time, and the other two functions build on its result. The view points into the caller's
 * bytes, so these must outlive it.
 */
#include "core/format/text_trim.h"

#include <cstdint>

namespace quorvel {
namespace {

// Decodes the code point starting at `at`; returns its length in bytes (1 for a broken sequence).
std::size_t decodeAt(std::string_view text, std::size_t at, char32_t& out) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) {
    out = 0xFFFD;
    return 1;
  }
  // The shift leaves the lead byte's payload bits: for C2 A0 the mask is 0x1F, giving 2, and the
  // next byte makes it 0xA0.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      out = 0xFFFD;
      return 1;
    }
    value = (value << 6) | (next & 0x3F);
  }
  out = value;
  return length;
}

// Start of the code point that ends just before `end`.
std::size_t previousStart(std::string_view text, std::size_t end) {
  // Needs `end` above 0.
  std::size_t at = end - 1;
  while (at > 0 && end - at < 4 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

std::string_view trimTextView(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t c;
    const std::size_t length = decodeAt(text, begin, c);
    if (!isUnicodeWhiteSpace(c)) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = previousStart(text, end);
    char32_t c;
    // The sequence must end exactly at `end`: in a space followed by a stray 0x80 the space
    // decodes as one byte, not two, so both stay.
    if (decodeAt(text, start, c) != end - start || !isUnicodeWhiteSpace(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string trimText(std::string_view text) { return std::string(trimTextView(text)); }

bool isBlankText(std::string_view text) { return trimTextView(text).empty(); }

}  // namespace quorvel
