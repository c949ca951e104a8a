// Time from process start to the first drawn frame: the till (host, app library, start-up
// screen) beside a minimal Qt Quick window started the same way, in the same run.
#include "interleaved.h"

#include "host_main.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr const char* firstFrameLine = "first-frame";

void announceFirstFrameAndQuit() {
  std::printf("%s\n", firstFrameLine);
  std::fflush(stdout);
  QCoreApplication::exit(0);
}

int runTillChild(int argc, char** argv) {
  QTemporaryDir instanceFolder;  // its own guard, so a running till doesn't turn it away
  quorvel::host::HostOptions options;
  options.instanceFolder = instanceFolder.path();
  options.onFirstFrame = announceFirstFrameAndQuit;
  return quorvel::host::runHost(argc, argv, options);
}

int runMinimalChild(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData(R"(
    import QtQuick
    Window { x: 10; y: 10; width: 1280; height: 720; visible: true; title: "Quorvel"
      Text { anchors.centerIn: parent; text: "Starting Quorvel..."; font.pixelSize: 20 } }
  )");
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  if (!window) return 1;
  QObject::connect(window, &QQuickWindow::frameSwapped, window, announceFirstFrameAndQuit, Qt::SingleShotConnection);
  return application.exec();
}

// The child started last: timed until it reports its first frame, then (untimed) let it finish.
std::unique_ptr<QProcess> child;
bool drewEveryFrame = true;

void startAndWaitForFirstFrame(const char* mode) {
  child = std::make_unique<QProcess>();
  child->setProgram(QCoreApplication::applicationFilePath());
  child->setArguments({QString::fromLatin1(mode)});
  child->setProcessChannelMode(QProcess::SeparateChannels);
  child->start();
  bool seen = false;
  while (!seen && child->waitForReadyRead(30000)) seen = child->readAllStandardOutput().contains(firstFrameLine);
  drewEveryFrame &= seen;
}

void letChildFinish() {
  if (!child->waitForFinished(10000)) {
    child->kill();
    child->waitForFinished();
  }
  child.reset();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child-till") == 0) return runTillChild(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--child-minimal") == 0) return runMinimalChild(argc, argv);
  QCoreApplication application(argc, argv);
  bench::interleave("Process start to first frame",
                    {"minimal Qt Quick window", [] { startAndWaitForFirstFrame("--child-minimal"); }, letChildFinish},
                    {"the till", [] { startAndWaitForFirstFrame("--child-till"); }, letChildFinish}, 7, 1, 2.0);
  if (!drewEveryFrame) std::printf("a child drew no frame: the figures above are not start-up times\n");
  return drewEveryFrame ? bench::exitCode() : 1;
}
