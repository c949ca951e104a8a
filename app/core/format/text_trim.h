#pragma once

#include "core/format/unicode_white_space.h"

#include <string>
#include <string_view>

namespace quorvel {

// Trims white space from both ends, Unicode white space included (a no-break space typed into a
// note must not keep two otherwise equal lines apart).
std::string_view trimTextView(std::string_view text);
std::string trimText(std::string_view text);
bool isBlankText(std::string_view text);

}  // namespace quorvel
