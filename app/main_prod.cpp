#include <QQmlApplicationEngine>

#include "core/config/cloud_project_options.h"
#include "run_quorvel.h"
#include "core/config/firebase_bootstrap.h"
#include "core/data/remote/cloud_address.h"
#include "core/reporting/error_reporter.h"
#include "core/data/firebase/firestore_crash_sink.h"
#include "features/compliance/providers/training_close_out.h"
#include "features/compliance/records/records_export.h"
#include "features/legal/services/licence_registry.h"
#include "features/menu/providers/starter_menu_of_this_app.h"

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

void reportToErrorReporter(std::exception_ptr error, const std::string& stack, const std::string& context, bool fatal) {
  quorvel::ErrorReporter::report(error, QString::fromStdString(stack), QString::fromStdString(context), fatal);
}

// An error that ends the process: logged and queued for the next start before the abort.
void reportBeforeExitToErrorReporter(std::exception_ptr error, const std::string& stack, const std::string& context,
                                     bool) {
  quorvel::ErrorReporter::reportBeforeExit(error, QString::fromStdString(stack), QString::fromStdString(context));
}

}  // namespace

// The app library's entry point; the host resolves it by name after loading the library and
// hands it the engine and the command-line arguments (UTF-8, without the program name), of which
// the app reads only the cloud's address ("--cloud", "--cloud-ca"). The root view is built hidden: the host places and shows the window.
extern "C" Q_DECL_EXPORT int quorvel_app_main(QQmlApplicationEngine* engine, int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
  // What outlives every restart of the app's container in this process.
  auto processState = std::make_shared<quorvel::ProcessState>();
  auto connect = quorvel::cloud::tillConnector(std::move(arguments), processState);
  quorvel::StartupSteps steps =
      quorvel::cloud::cloudStartupSteps(std::move(processState), reportToErrorReporter, std::move(connect));
  steps.options = compiledCloudProjectOptions;
  steps.registerLicences = [](quorvel::ProcessState& state) {
    quorvel::registerBundledLicences(state.part<quorvel::LicenceRegistry>());
  };
  steps.reportBeforeExit = reportBeforeExitToErrorReporter;
  // Leaving training mode runs the business day's close-out; the sales files only know the function.
  steps.appOverrides.push_back(quorvel::trainingLeaveStepsOfThisApp());
  // The update gate's export of every day, for the same reason.
  steps.appOverrides.push_back(quorvel::recordsExportAllOfThisApp());
  // A registration writes the menu's starter menu, which the accounts feature only gets as a step.
  steps.appOverrides.push_back(quorvel::starterMenuSeedOfThisApp());
  quorvel::runQuorvel(*engine, std::move(steps));
  return engine->rootObjects().isEmpty() ? 1 : 0;
}
