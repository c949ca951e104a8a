#include "core/config/firebase_bootstrap.h"

#include "core/data/firebase/till_mail.h"
#include "core/data/firebase/backend_functions.h"
#include "core/platform/folder_roots.h"

#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/errors/exceptions.h"
#include "core/data/firebase/firestore_crash_sink.h"

#include <QDir>

#include <optional>

namespace quorvel::cloud {
namespace {

// The options the default app was made from.
std::optional<CloudProjectOptions>& defaultOptions() {
  static std::optional<CloudProjectOptions> options;
  return options;
}

void makeDefault(std::shared_ptr<CloudApp> app, CloudProjectOptions options) {
  if (!app) throw StateError("The cloud app could not be made.");
  DefaultCloudApp::set(std::move(app));
  defaultOptions() = std::move(options);
}

std::shared_ptr<CloudAuth> defaultAuth() { return requireDefaultCloudApp()->auth(); }

QCoro::Task<> reloadDefaultUser() {
  auto auth = defaultAuth();
  auto reload = auth->reload();
  co_await std::move(reload);
}

QCoro::Task<> signOutDefaultUser() {
  auto auth = defaultAuth();
  auto signOut = auth->signOut();
  co_await std::move(signOut);
}

}  // namespace

std::shared_ptr<CloudApp> connectEmbeddedDefault(const CloudProjectOptions&) {
  const auto backend = CloudBackend::openDefault();
  // The geocoder of the delivery address search, when cloud.json names one.
  backend->functions()->setAddressLookup(AddressLookupSettings::fromSettingsFile(
      QDir(FolderRoots::applicationSupport()).filePath(QStringLiteral("cloud.json"))));
  // No mail relay on the embedded backend: its mails become files with links served here.
  TillMail::startFor(backend->accounts());
  return backend->connectThisDevice();
}

QCoro::Task<> FirebaseBootstrap::initialize(CloudProjectOptions options, Connect connect) {
  if (DefaultCloudApp::current()) co_return;
  auto app = connect(options);
  // A cloud over the network checks the kept sign-in now (the embedded one did at once).
  if (app) {
    auto restore = app->auth()->restoreKeptSession();
    co_await std::move(restore);
  }
  if (DefaultCloudApp::current()) co_return;
  makeDefault(std::move(app), std::move(options));
}

std::string firebaseProjectId() {
  if (!DefaultCloudApp::current() || !defaultOptions()) throw StateError("The cloud app is not initialised yet.");
  return defaultOptions()->projectId;
}

StartupSteps cloudStartupSteps(StartupReport report, FirebaseBootstrap::Connect connect) {
  StartupSteps steps;
  steps.installCrashSink = [] { FirestoreCrashSink::install([] { return DefaultCloudApp::current(); }); };
  steps.initializeCloud = [connect](CloudProjectOptions options) {
    return FirebaseBootstrap::initialize(std::move(options), connect);
  };
  steps.hasSignedInUser = [] {
    auto app = DefaultCloudApp::current();
    return app && app->auth()->currentUser().has_value();
  };
  steps.reloadUser = &reloadDefaultUser;
  steps.signOut = &signOutDefaultUser;
  steps.report = std::move(report);
  return steps;
}

void testing::resetDefaultApp() {
  DefaultCloudApp::set(nullptr);
  defaultOptions().reset();
}

}  // namespace quorvel::cloud
