#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Trims white space from both ends, Unicode white space included (a no-break space typed into a
// note must not keep two otherwise equal lines apart).
// The one white-space class of the app: what trimming strips and what name keys drop.
bool isUnicodeWhiteSpace(char32_t c);

std::string_view trimTextView(std::string_view text);
std::string trimText(std::string_view text);
bool isBlankText(std::string_view text);

}  // namespace quorvel
