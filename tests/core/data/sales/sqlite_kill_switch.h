#pragma once

#include "child_run.h"

namespace quorvel::testing {

// Makes SQLite's default file layer kill this process (SIGKILL, as a crash or a power cut would
// stop it) at its `step`th change to a file: a write, a sync, a truncation or a deletion, of the
// database or of its journals, or a rename of any file by the program. For child processes only.
void armSqliteKillSwitch(long step);


}  // namespace quorvel::testing
