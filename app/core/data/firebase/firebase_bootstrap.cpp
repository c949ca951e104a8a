/*
 * Keeps one app per process together with its options, and builds the start-up steps that use it.
 * initialize fills the shared state; defaultApp, firebaseProjectId and the steps look it up at the
 * moment they are called. That lets cloudStartupSteps run before any app exists.
 */
#include "core/data/firebase/firebase_bootstrap.h"

#include "core/data/firebase/cloud_backend.h"
#include "core/errors/exceptions.h"
#include "core/errors/firestore_crash_sink.h"

#include <optional>

namespace quorvel::cloud {
namespace {

struct DefaultApp {
  std::shared_ptr<CloudApp> app;
  CloudProjectOptions options;
};

// Built on first use and empty until setDefault; nothing here locks it.
std::optional<DefaultApp>& defaultState() {
  static std::optional<DefaultApp> state;
  return state;
}

void setDefault(std::shared_ptr<CloudApp> app, CloudProjectOptions options) {
  defaultState() = DefaultApp{std::move(app), std::move(options)};
}

}  // namespace

// The options are not used: each call connects to the same in-memory backend.
std::shared_ptr<CloudApp> connectEmbeddedDefault(const CloudProjectOptions&) {
  // The embedded backend lives for the whole run, as the cloud service would.
  static const std::shared_ptr<CloudBackend> backend = CloudBackend::inMemory();
  return backend->connectDevice();
}

QCoro::Task<> FirebaseBootstrap::initialize(CloudProjectOptions options) {
  return initialize(std::move(options), &connectEmbeddedDefault);
}

QCoro::Task<> FirebaseBootstrap::initialize(CloudProjectOptions options, Connect connect) {
  if (defaultState()) co_return;
  std::shared_ptr<CloudApp> app = connect(options);
  // Thrown before setDefault, so a failed attempt leaves the state empty and initialize can be
  // tried again.
  if (!app) throw StateError("The cloud app could not be made.");
  setDefault(std::move(app), std::move(options));
}

std::shared_ptr<CloudApp> FirebaseBootstrap::defaultApp() {
  const auto& state = defaultState();
  return state ? state->app : nullptr;
}

std::string firebaseProjectId() {
  const auto& state = defaultState();
  if (!state) throw StateError("The cloud app is not initialised yet.");
  return state->options.projectId;
}

namespace {

std::shared_ptr<CloudAuth> defaultAuth() {
  auto app = FirebaseBootstrap::defaultApp();
  if (!app) throw StateError("The cloud app is not initialised yet.");
  return app->auth();
}

QCoro::Task<> reloadDefaultUser() {
  // The local auth keeps the object alive while the reload is awaited.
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

StartupSteps cloudStartupSteps(StartupReport report, FirebaseBootstrap::Connect connect) {
  StartupSteps steps;
  // Passes a lookup instead of an app, so the sink can be installed before initialize.
  steps.installCrashSink = [] { FirestoreCrashSink::install([] { return FirebaseBootstrap::defaultApp(); }); };
  steps.initializeCloud = [connect](CloudProjectOptions options) {
    return FirebaseBootstrap::initialize(std::move(options), connect);
  };
  steps.hasSignedInUser = [] {
    auto app = FirebaseBootstrap::defaultApp();
    // No app counts as nobody signed in, where defaultAuth would throw.
    return app && app->auth()->currentUser().has_value();
  };
  steps.reloadUser = &reloadDefaultUser;
  steps.signOut = &signOutDefaultUser;
  steps.report = std::move(report);
  return steps;
}

void testing::resetDefaultApp() { defaultState().reset(); }

}  // namespace quorvel::cloud
