#include "run_quorvel.h"

#include "app.h"
#include "core/platform/app_environment.h"
#include "core/providers/process_state.h"
#include "core/reporting/error_reporter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QThread>
#include <QtGlobal>

#include <exception>
#include <stdexcept>

namespace quorvel {
namespace {

StartupReport& zoneReport() {
  static StartupReport report;
  return report;
}

StartupReport& exitReport() {
  static StartupReport report;
  return report;
}

QtMessageHandler& previousMessageHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

void reportPlatformErrorHere(const QString& message) {
  if (zoneReport()) zoneReport()(std::make_exception_ptr(std::runtime_error(message.toStdString())), {}, "platform", true);
}

// The platform's own errors (Qt's critical messages: a window, a context or a plug-in that
// failed) are fatal reports; the message still goes where it went before, and the app goes on.
// Any thread may log one; the reporter and the crash sink live on the UI thread, so a report
// from elsewhere is handed to it.
void reportPlatformError(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (previousMessageHandler()) previousMessageHandler()(type, context, message);
  if (type != QtCriticalMsg) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread()) {
    QMetaObject::invokeMethod(app, [message] { reportPlatformErrorHere(message); }, Qt::QueuedConnection);
    return;
  }
  reportPlatformErrorHere(message);
}

// An error that escapes everything ends the process; it is reported on the way out, written
// down before the abort so the next start can send it.
[[noreturn]] void reportEscapedError() {
  if (auto error = std::current_exception()) {
    try {
      if (exitReport()) {
        exitReport()(error, {}, "zone", true);
      } else if (zoneReport()) {
        zoneReport()(error, {}, "zone", true);
      }
    } catch (...) {
      // Nothing more can be done on the way out.
    }
  }
  std::abort();
}

}  // namespace

void runQuorvel(QQmlApplicationEngine& engine, StartupSteps steps, RunPlatform platform) {
  zoneReport() = steps.report;
  exitReport() = steps.reportBeforeExit;
  std::set_terminate(reportEscapedError);
  static const bool platformHookInstalled = [] {
    previousMessageHandler() = qInstallMessageHandler(reportPlatformError);
    return true;
  }();
  (void)platformHookInstalled;

  // The toolkit's own errors (a screen that fails to load or bind) are fatal reports; Qt has
  // already written them to the console.
  StartupReport report = steps.report;
  QObject::connect(&engine, &QQmlEngine::warnings, &engine, [report](const QList<QQmlError>& warnings) {
    for (const QQmlError& warning : warnings) {
      report(std::make_exception_ptr(std::runtime_error(warning.toString().toStdString())), warning.url().toString().toStdString(),
             "qml", true);
    }
  });

  const StartDecision decision = decideStart(platform);
  if (const auto* refusal = std::get_if<StartRefusal>(&decision)) {
    loadRootView(engine, nullptr, QString::fromStdString(refusal->message()));
    return;
  }
  if (!steps.processState) steps.processState = std::make_shared<ProcessState>();
  steps.processState->part<RunningEnvironment>().enter(std::get<StartAllowed>(decision).environment);
  // Once, for the whole run: the reporter's hook into the state, whose crash sink comes next.
  ErrorReporter::reportInto(*steps.processState);
  if (steps.installCrashSink) steps.installCrashSink();
  auto* startup = new AppStartup(std::move(steps), &engine);
  loadRootView(engine, startup);
}

}  // namespace quorvel
