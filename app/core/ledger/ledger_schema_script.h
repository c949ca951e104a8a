#pragma once

namespace quorvel {

// The whole format of a sales file in one script: seven tables, their rules as triggers, and
// the indexes that keep every live query off a full-table scan. Run once, inside the
// transaction that creates a file. The trigger messages are part of the format.
extern const char* const kLedgerSchemaScript;

}  // namespace quorvel
