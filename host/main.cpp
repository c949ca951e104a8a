#include "host_main.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>

// A GUI-subsystem program. None of the four arguments is used: the command line is read wide
// inside the host, and the window always shows in the normal state.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return quorvel::host::runHost(__argc, __argv);
}
#else
int main(int argc, char* argv[]) { return quorvel::host::runHost(argc, argv); }
#endif
