#pragma once

#include <string_view>

namespace quorvel {

// Whether UTF-8 text `a` sorts before `b` when both are compared as UTF-16 code units (as the
// menu's lists order names: capitals before small letters, nothing folded), without converting
// either. Code point order except that characters beyond U+FFFF (surrogate pairs in UTF-16) sort
// before U+E000..U+FFFF.
bool lessByUtf16(std::string_view a, std::string_view b);

}  // namespace quorvel
