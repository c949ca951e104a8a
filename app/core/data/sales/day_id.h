#pragma once

#include "core/ledger/ledger_ids.h"

#include <string_view>

namespace quorvel {

// A day as stored in a day event: a real "YYYY-MM-DD" date, optionally followed by a time.
// Callers' day ids are stricter: isDayId (exactly "YYYY-MM-DD").
bool isStoredDay(std::string_view text);

}  // namespace quorvel
