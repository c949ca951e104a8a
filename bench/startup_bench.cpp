// Time from process start to the first drawn frame: the till (host, app library, start-up
// screen) beside a minimal Qt Quick window started the same way, in the same run.
#include "host_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

std::map<std::string, std::vector<double>> timings;

// Starts this program in `mode` and times it until it reports its first frame.
void timeFirstFrame(benchmark::State& state, const char* mode) {
  for (auto _ : state) {
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QString::fromLatin1(mode)});
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    child.start();
    bool seen = false;
    while (!seen && child.waitForReadyRead(30000)) seen = child.readAllStandardOutput().contains(firstFrameLine);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!child.waitForFinished(10000)) {
      child.kill();
      child.waitForFinished();
    }
    if (!seen) {
      state.SkipWithError("the child drew no frame");
      return;
    }
    state.SetIterationTime(seconds);
    timings[mode].push_back(seconds);
  }
}

void BM_FirstFrameMinimalQuickWindow(benchmark::State& state) { timeFirstFrame(state, "--child-minimal"); }
void BM_FirstFrameTill(benchmark::State& state) { timeFirstFrame(state, "--child-till"); }
BENCHMARK(BM_FirstFrameMinimalQuickWindow)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameTill)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child-till") == 0) return runTillChild(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--child-minimal") == 0) return runMinimalChild(argc, argv);
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double minimal = median(timings["--child-minimal"]);
  const double till = median(timings["--child-till"]);
  if (minimal > 0 && till > 0) {
    std::printf("first frame, median: till %.1f ms, minimal Qt Quick window %.1f ms, ratio %.2f (target under 2)\n",
                till * 1000, minimal * 1000, till / minimal);
  }
  return 0;
}
