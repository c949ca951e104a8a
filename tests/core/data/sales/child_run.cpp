#include "child_run.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::testing {

ChildEnd runInChild(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    int code = 0;
    try {
      body();
    } catch (...) {
      code = 3;
    }
    ::_exit(code);  // no exit handlers: the parent's state is not the child's to tear down
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ChildEnd end;
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  return end;
}

}  // namespace quorvel::testing
