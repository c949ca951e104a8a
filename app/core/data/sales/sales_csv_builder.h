#pragma once

#include "core/ledger/ledger_database.h"

#include <string>

namespace quorvel {

// The CSV day sheet of one business day of an open sales file: every cash in and cash out, every
// order with its lines, every paid table bill and every record of the day that no longer reads,
// in the order of the fiscal chain. Reads only; call it outside any transaction. A damaged record
// never stops the sheet: it becomes an "unreadable" row and is reported once per open file.
std::string buildSalesCsv(LedgerDatabase& db, const std::string& dayId);

}  // namespace quorvel
