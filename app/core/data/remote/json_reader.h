#pragma once

// JSON text into a tree, for messages that cross the network. It reads what nlohmann's own
// parser reads, into the same values of the same types (whole numbers signed or unsigned as
// they fit, others real; a repeated key keeps its first place and its last value; a leading
// byte order mark skipped), and refuses what that parser refuses (bad UTF-8, lone surrogates,
// control characters in texts, numbers out of a double's range). One thing more is refused:
// anything after the value, even behind a NUL byte, where that parser stops reading. Texts are
// scanned in runs rather than byte by byte, and the tree is built directly.

#include "core/data/remote/wire_codec.h"

#include <string_view>

namespace quorvel::cloudserver {

// The value `text` holds, or a discarded value (is_discarded()) when it is not one JSON value.
Json readJson(std::string_view text);

}  // namespace quorvel::cloudserver
