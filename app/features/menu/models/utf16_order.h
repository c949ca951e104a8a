#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

namespace quorvel {

// Whether UTF-8 text `a` sorts before `b` when both are compared as UTF-16 code units (as the
// menu's lists order names: capitals before small letters, nothing folded), without converting
// either. Code point order except that characters beyond U+FFFF (surrogate pairs in UTF-16) sort
// before U+E000..U+FFFF.
bool lessByUtf16(std::string_view a, std::string_view b);

// A text to sort by lessByUtf16, its first sixteen bytes held beside it as two big-endian words
// (zeros past its end): sorting a long list then decides most comparisons on those words alone,
// without reaching into each record's text. The text must outlive the key.
class Utf16SortKey {
 public:
  explicit Utf16SortKey(std::string_view text);

  std::string_view text() const { return text_; }

  // lessByUtf16 of the two texts.
  friend bool operator<(const Utf16SortKey& a, const Utf16SortKey& b) {
    for (int word = 0; word < 2; ++word) {
      const std::uint64_t differing = a.head_[word] ^ b.head_[word];
      if (!differing) continue;
      // Where both bytes are ASCII (or one text has ended there) they decide; anything else may
      // be part of a character whose UTF-16 order differs from its bytes'.
      const int shift = 56 - (std::countl_zero(differing) & ~7);
      const auto byteA = (a.head_[word] >> shift) & 0xFF;
      const auto byteB = (b.head_[word] >> shift) & 0xFF;
      if (byteA < 0x80 && byteB < 0x80) return byteA < byteB;
      break;
    }
    return lessByUtf16(a.text_, b.text_);
  }

 private:
  std::uint64_t head_[2];
  std::string_view text_;
};

}  // namespace quorvel
