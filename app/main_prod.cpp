#include <QQmlApplicationEngine>

#include <cstdio>

#include "core/config/cloud_project_options.h"
#include "core/config/run_quorvel.h"

namespace {

// The cloud project this build belongs to, compiled in.
quorvel::CloudProjectOptions compiledCloudProjectOptions() {
  return {.apiKey = "quorvel-till-embedded",
          .appId = "1:quorvel:desktop",
          .messagingSenderId = "quorvel",
          .projectId = "quorvel-till",
          .authDomain = "quorvel-till.auth.quorvel.app",
          .storageBucket = "quorvel-till.files.quorvel.app",
          .measurementId = ""};
}

// Start-up's errors go to the device log until the error reporter takes them over.
void reportToDeviceLog(std::exception_ptr error, const std::string&, const std::string& context, bool fatal) {
  std::string text = "unknown error";
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    text = caught.what();
  } catch (...) {
  }
  std::fprintf(stderr, "%s [%s]: %s\n", fatal ? "FATAL" : "ERROR", context.c_str(), text.c_str());
}

}  // namespace

// The app library's entry point; the host resolves it by name after loading the library and
// hands it the engine and the command-line arguments (UTF-8, without the program name), which
// the app does not read. The root view is built hidden: the host places and shows the window.
extern "C" Q_DECL_EXPORT int quorvel_app_main(QQmlApplicationEngine* engine, int argc, const char* const* argv) {
  quorvel::StartupSteps steps;
  steps.options = compiledCloudProjectOptions;
  // The embedded cloud needs no initialisation step of its own yet, and keeps no session.
  steps.initializeCloud = [](quorvel::CloudProjectOptions) -> QCoro::Task<> { co_return; };
  steps.hasSignedInUser = [] { return false; };
  steps.report = reportToDeviceLog;
  quorvel::runQuorvel(*engine, std::move(steps));
  return engine->rootObjects().isEmpty() ? 1 : 0;
}
