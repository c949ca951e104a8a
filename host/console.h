#pragma once

namespace quorvel::host {

// A GUI program has no console of its own. Started from a console it writes to that one; run
// under a debugger without one it opens its own. Elsewhere the standard streams already work.
void attachConsole();

// Opens a console for the process and points the standard streams at it.
void openDebugConsole();

}  // namespace quorvel::host
