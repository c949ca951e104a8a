#pragma once

#include <QString>

#include <string_view>

namespace quorvel {

// Ids that end up in file and folder names are checked where they enter, so no text from outside
// can reach another folder or an odd file name.

// A restaurant id that may name a sales folder: 1 to 128 letters, digits, "_" or "-".
bool isLedgerBusinessId(std::string_view businessId);
// Throws StateError unless isLedgerBusinessId.
void requireLedgerBusinessId(std::string_view businessId);

// A business day id: a real calendar date "YYYY-MM-DD".
bool isDayId(std::string_view text);
inline bool isDayId(const QString& text) { return isDayId(std::string_view(text.toStdString())); }

// A chain id: 8 lower-case hex digits.
bool isChainId(std::string_view text);

}  // namespace quorvel
