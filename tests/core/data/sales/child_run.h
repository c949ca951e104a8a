#pragma once

#include <functional>

namespace quorvel::testing {

// How a child process ended.
struct ChildEnd {
  bool killed = false;   // by SIGKILL
  int exitCode = -1;     // when it exited
};

// Runs `body` in a forked child that exits with 0 when the body returns and 3 when it throws.
ChildEnd runInChild(const std::function<void()>& body);

}  // namespace quorvel::testing
