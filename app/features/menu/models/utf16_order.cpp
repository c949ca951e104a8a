#include "features/menu/models/utf16_order.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace quorvel {
namespace {

// The code point at `at`, or none (-1) for a broken sequence.
std::int32_t codePointAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return -1;
  std::int32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return -1;
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

// A key in UTF-16 order: U+E000..U+FFFF move above every supplementary character.
std::int32_t utf16Key(std::int32_t codePoint) {
  return codePoint >= 0xE000 && codePoint <= 0xFFFF ? codePoint + 0x200000 : codePoint;
}

// Where the two texts first differ (the shorter one's length when one begins the other). Names
// of one menu often share long beginnings ("Pizza ..."), so eight bytes are compared at a time.
std::size_t firstDifference(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t at = 0;
  for (; at + 8 <= common; at += 8) {
    std::uint64_t wordA = 0;
    std::uint64_t wordB = 0;
    std::memcpy(&wordA, a.data() + at, 8);
    std::memcpy(&wordB, b.data() + at, 8);
    if (wordA == wordB) continue;
    const std::uint64_t differing = wordA ^ wordB;
    if constexpr (std::endian::native == std::endian::little)
      return at + static_cast<std::size_t>(std::countr_zero(differing)) / 8;
    else
      return at + static_cast<std::size_t>(std::countl_zero(differing)) / 8;
  }
  while (at < common && a[at] == b[at]) ++at;
  return at;
}

}  // namespace

bool lessByUtf16(std::string_view a, std::string_view b) {
  const std::size_t differ = firstDifference(a, b);
  if (differ == b.size()) return false;  // b is a prefix of a, or equal
  if (differ == a.size()) return true;   // a is a proper prefix of b
  // Two ASCII bytes each start a character of their own: their order is the code units' order.
  const auto byteA = static_cast<unsigned char>(a[differ]);
  const auto byteB = static_cast<unsigned char>(b[differ]);
  if (byteA < 0x80 && byteB < 0x80) return byteA < byteB;
  // Back to the start of the character both texts differ in (their prefixes are the same).
  std::size_t at = differ;
  while (at > 0 && (static_cast<unsigned char>(a[at]) & 0xC0) == 0x80) --at;
  const std::int32_t ca = codePointAt(a, at);
  const std::int32_t cb = codePointAt(b, at);
  if (ca < 0 || cb < 0) return byteA < byteB;
  return utf16Key(ca) < utf16Key(cb);
}

Utf16SortKey::Utf16SortKey(std::string_view text) : head_{0, 0}, text_(text) {
  char bytes[16] = {};
  std::memcpy(bytes, text.data(), std::min<std::size_t>(text.size(), sizeof bytes));
  for (int word = 0; word < 2; ++word) {
    std::memcpy(&head_[word], bytes + word * 8, 8);
    if constexpr (std::endian::native == std::endian::little) head_[word] = __builtin_bswap64(head_[word]);
  }
}

}  // namespace quorvel
