#pragma once

#include "core/ledger/ledger_row.h"
#include "core/platform/sqlite_statement.h"

namespace quorvel {

// A row value bound to a statement's parameter (1-based), and read back from a result column
// (a blob reads as its bytes), as every sales file read and write has them.
void bindLedgerValue(SqliteStatement& statement, int index, const LedgerValue& value);
LedgerValue ledgerColumnValue(const SqliteStatement& statement, int column);

}  // namespace quorvel
