#pragma once

#include "core/platform/instant.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// Ledger time: every time in a sales file is UTC text "YYYY-MM-DDTHH:MM:SS.ffffffZ", which sorts
// in time order. An Instant is already UTC, so local and UTC callers get the same text.
inline std::string ledgerTimestamp(Instant instant) { return instant.toLedgerText(); }

// The instant a ledger time text names; none for anything else (the caller decides whether that
// is an error or a missing value). Convert with Instant::toLocalDateTime() to show it.
inline std::optional<Instant> readLedgerTime(std::string_view text) {
  Instant out;
  if (!Instant::tryParseLedgerText(text, out)) return std::nullopt;
  return out;
}

}  // namespace quorvel
