#pragma once

#include <functional>

namespace quorvel::testing {

// Makes SQLite's default file layer kill this process (SIGKILL, as a crash or a power cut would
// stop it) at its `step`th change to a file: a write, a sync, a truncation or a deletion, of the
// database or of its journals, or a rename of any file by the program. For child processes only.
void armSqliteKillSwitch(long step);

// How a child process ended.
struct ChildEnd {
  bool killed = false;   // by SIGKILL
  int exitCode = -1;     // when it exited
};

// Runs `body` in a forked child that exits with 0 when the body returns and 3 when it throws.
ChildEnd runInChild(const std::function<void()>& body);

}  // namespace quorvel::testing
