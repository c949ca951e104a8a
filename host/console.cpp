/*
 * Gives a Windows GUI program a console for its output; elsewhere both functions do nothing.
 */
#include "console.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>
#endif

namespace quorvel::host {

#ifdef _WIN32

void attachConsole() {
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) openDebugConsole();
}

void openDebugConsole() {
  // Allocation fails when the process already has a console; the streams then stay as they are.
  if (!AllocConsole()) return;
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
}

#else

void attachConsole() {}
void openDebugConsole() {}

#endif

}  // namespace quorvel::host
