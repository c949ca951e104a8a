/*
 * Supplies the cloud half of start-up as closures over one ProcessState. initialize connects,
 * waits for the kept session to be restored and only then publishes the app and its options as
 * parts of that state. The signed-in check, the reload, the sign-out and the crash sink all look
 * the default app up there when they are called, so they depend on initialize having run but need
 * no direct link to it.
 */
#include "core/config/firebase_bootstrap.h"

#include "core/data/firebase/till_mail.h"
#include "core/data/firebase/backend_functions.h"
#include "core/platform/folder_roots.h"

#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/errors/exceptions.h"
#include "core/data/firebase/firestore_crash_sink.h"

#include <QDir>

namespace quorvel::cloud {
namespace {

// A null app throws before either part is written, so a failed connection leaves no default app
// and no options behind.
void makeDefault(ProcessState& process, std::shared_ptr<CloudApp> app, CloudProjectOptions options) {
  if (!app) throw StateError("The cloud app could not be made.");
  process.part<DefaultCloudApp>().set(std::move(app));
  process.part<DefaultCloudOptions>().options = std::move(options);
}

// The shared pointer is taken by value so that the coroutine frame keeps the state alive while the
// reload is suspended.
QCoro::Task<> reloadDefaultUser(std::shared_ptr<ProcessState> process) {
  auto auth = requireDefaultCloudApp(*process)->auth();
  auto reload = auth->reload();
  co_await std::move(reload);
}

QCoro::Task<> signOutDefaultUser(std::shared_ptr<ProcessState> process) {
  auto auth = requireDefaultCloudApp(*process)->auth();
  auto signOut = auth->signOut();
  co_await std::move(signOut);
}

}  // namespace

// The options play no part here: the support folder alone decides which backend is opened. The
// address lookup and the mail are set up before this device connects.
std::shared_ptr<CloudApp> connectEmbeddedDefault(const CloudProjectOptions&, ProcessState& process) {
  const FolderRoots& roots = process.part<FolderRoots>();
  const QString support = roots.applicationSupport();
  const auto backend = CloudBackend::openDefault(support);
  // The geocoder of the delivery address search, when cloud.json names one.
  backend->functions()->setAddressLookup(
      AddressLookupSettings::fromSettingsFile(QDir(support).filePath(QStringLiteral("cloud.json"))));
  // No mail relay on the embedded backend: its mails become files with links served here.
  TillMail::startFor(process, backend->accounts(), roots.documents());
  return backend->connectThisDevice();
}

FirebaseBootstrap::Connect embeddedConnector(std::shared_ptr<ProcessState> process) {
  return [process](const CloudProjectOptions& options) {
    return connectEmbeddedDefault(options, *process);
  };
}

QCoro::Task<> FirebaseBootstrap::initialize(std::shared_ptr<ProcessState> process, CloudProjectOptions options,
                                            Connect connect) {
  // An existing default app ends the call before connect runs, so a repeated start opens no second
  // connection.
  if (process->part<DefaultCloudApp>().current()) co_return;
  auto app = connect(options);
  // A cloud over the network checks the kept sign-in now (the embedded one did at once).
  if (app) {
    auto restore = app->auth()->restoreKeptSession();
    co_await std::move(restore);
  }
  // Asked again because another call may have set a default app while this one was suspended; the
  // first to be set wins and this one is dropped.
  if (process->part<DefaultCloudApp>().current()) co_return;
  // A null app from connect also gets here, having skipped the restore, and makeDefault turns it
  // into a StateError.
  makeDefault(*process, std::move(app), std::move(options));
}

std::string firebaseProjectId(ProcessState& process) {
  const std::optional<CloudProjectOptions>& options = process.part<DefaultCloudOptions>().options;
  if (!process.part<DefaultCloudApp>().current() || !options) throw StateError("The cloud app is not initialised yet.");
  return options->projectId;
}

StartupSteps cloudStartupSteps(std::shared_ptr<ProcessState> process, StartupReport report,
                               FirebaseBootstrap::Connect connect) {
  StartupSteps steps;
  // The sink is kept by the error reporter for the whole process; it must not keep the state.
  const std::weak_ptr<ProcessState> weak = process;
  if (!connect) connect = embeddedConnector(process);
  steps.installCrashSink = [weak] {
    if (auto state = weak.lock()) {
      // The source looks the app up at each call instead of capturing it, so an app made after the
      // sink was installed is still found, and it gives null once the state is gone.
      FirestoreCrashSink::install(*state, [weak] {
        auto alive = weak.lock();
        return alive ? alive->part<DefaultCloudApp>().current() : nullptr;
      });
    }
  };
  steps.initializeCloud = [process, connect](CloudProjectOptions options) {
    return FirebaseBootstrap::initialize(process, std::move(options), connect);
  };
  // Without a default app this answers no, and runStartup then skips the account check.
  steps.hasSignedInUser = [process] {
    auto app = process->part<DefaultCloudApp>().current();
    return app && app->auth()->currentUser().has_value();
  };
  steps.reloadUser = [process] { return reloadDefaultUser(process); };
  steps.signOut = [process] { return signOutDefaultUser(process); };
  steps.report = std::move(report);
  // Moved last, because the closures above copy the pointer; moving it earlier would leave them
  // holding null.
  steps.processState = std::move(process);
  return steps;
}

}  // namespace quorvel::cloud
