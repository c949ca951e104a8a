#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace quorvel::host {

class SingleInstanceGuard;

inline const QString windowTitle = QStringLiteral("Quorvel");

// What a second copy says in the terminal before it exits.
QString alreadyRunningText(bool broughtForward, const QString& dataFolder);

// Settles who runs: nullopt when this copy holds the guard and goes on; 0 after a copy already
// running was asked to come forward; 1 after `showFailure` showed that no guard could be made.
std::optional<int> settleSingleInstance(SingleInstanceGuard& guard,
                                        const std::function<void(const QString&, const QString&)>& showFailure);

struct HostOptions {
  QString instanceFolder;                 // empty: the per-user runtime folder
  std::function<void()> onFirstFrame;     // called once when the window has drawn its first frame
};

// The whole life of the program: guard, console, COM, engine and window, event loop. Answers
// the exit code: 0 after the window closes or when another copy runs, 1 when the start fails.
int runHost(int argc, char** argv, HostOptions options = {});

}  // namespace quorvel::host
