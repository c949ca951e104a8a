/*
 * Runs the program from the single-instance check to the exit code. The guard is settled before
 * the console, COM or the toolkit is set up, so a second copy only sends its message and leaves.
 * The copy that goes on builds the engine project, gives it to the window, listens for later
 * copies and enters the event loop. The guard is declared first and so outlives everything else in
 * the run.
 */
#include "host_main.h"

#include "activation_channel.h"
#include "com_apartment.h"
#include "command_line.h"
#include "console.h"
#include "engine_project.h"
#include "single_instance_guard.h"
#include "start_failure_message.h"
#include "till_window.h"
#include "version_block.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

namespace quorvel::host {

QString alreadyRunningText(bool broughtForward, const QString& dataFolder) {
  const QString running = QStringLiteral("Quorvel is already running for the data in %1").arg(dataFolder);
  return running + (broughtForward ? QStringLiteral(": its window was brought forward.")
                                   : QStringLiteral(": its window could not be brought forward."));
}

std::optional<int> settleSingleInstance(SingleInstanceGuard& guard,
                                        const std::function<void(const QString&, const QString&)>& showFailure) {
  switch (guard.claim()) {
    case SingleInstanceGuard::Claim::acquired:
      return std::nullopt;
    case SingleInstanceGuard::Claim::heldElsewhere: {
      // The running copy may have no window yet (or none any more): then nothing changes.
      const bool delivered = sendActivation(guard.activationChannel());
      std::fprintf(stderr, "%s\n", qPrintable(alreadyRunningText(delivered, guard.dataFolder())));
      return 0;
    }
    case SingleInstanceGuard::Claim::failed:
      showFailure(startFailureCaption, startFailureText);
      return 1;
  }
  // Reached only by a value outside the enum, since each case returns.
  return 1;
}

int runHost(int argc, char** argv, HostOptions options) {
  SingleInstanceGuard guard(options.instanceFolder.isEmpty() ? SingleInstanceGuard::defaultFolder()
                                                             : options.instanceFolder);
  // The message box needs the toolkit, which only the failure path starts before the guard.
  const auto settled = settleSingleInstance(guard, [argc, argv](const QString& caption, const QString& text) mutable {
    // Lives only as long as the message; the main application below is never created on this path.
    QGuiApplication application(argc, argv);
    showStartFailure(caption, text);
  });
  // Tests whether there is an exit code, not its value: a 0 from a second copy must end the run
  // too.
  if (settled) return *settled;

  attachConsole();
  ComApartment apartment;

  QCoreApplication::setApplicationName(QString::fromUtf8(versionBlock.productName));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(versionBlock.productVersion));
  QGuiApplication application(argc, argv);

  EngineProject project = engineProjectIn(QCoreApplication::applicationDirPath());
  // Outside Windows, argv is read after Qt has taken out the options it recognises itself.
  project.arguments = commandLineUtf8(argc, argv);

  TillWindow window(std::move(project));
  window.setOnFirstFrame(std::move(options.onFirstFrame));
  // Declared after the window it refers to, so it is destroyed first and can't call into a window
  // that is gone.
  ActivationServer activation([&window] { window.raise(); });
  if (!activation.listen(guard.activationChannel())) {
    // The till still runs; only a second copy can't bring it forward.
    std::fprintf(stderr, "Couldn't listen for a second copy on %s\n", qPrintable(guard.activationChannel()));
  }

  if (!window.open(windowTitle, QPoint(10, 10), QSize(1280, 720))) {
    apartment.abandon();
    return 1;
  }
  QGuiApplication::setQuitOnLastWindowClosed(true);
  // The loop's own result is dropped; once it ends the exit code is 0.
  application.exec();
  return 0;
}

}  // namespace quorvel::host
