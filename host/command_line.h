#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::host {

// UTF-16 text as UTF-8. Null, empty or malformed input (an unpaired surrogate) gives an empty
// string, so one bad argument never shifts the others.
std::string utf16ToUtf8(const char16_t* text);
std::string utf16ToUtf8(std::u16string_view text);

// The process arguments after the program name, as UTF-8, in order. An argument that can't be
// converted becomes an empty string and keeps its place.
std::vector<std::string> commandLineUtf8(int argc, char** argv);

// The same conversion for arguments already split into UTF-16 (the first is the program name).
std::vector<std::string> argumentsUtf8(const std::vector<std::u16string>& withProgramName);

}  // namespace quorvel::host
