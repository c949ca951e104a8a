#pragma once

// The process's default cloud app. Start-up makes it once from the compiled-in project options;
// everything that talks to the cloud afterwards (the crash sink, the providers) reaches the same
// device connection through it.

#include "core/config/startup_steps.h"
#include "core/config/cloud_project_options.h"
#include "core/data/firebase/cloud_app.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>

namespace quorvel::cloud {

class FirebaseBootstrap {
 public:
  // Makes this device's connection to the cloud for the options.
  using Connect = std::function<std::shared_ptr<CloudApp>(const CloudProjectOptions&)>;

  FirebaseBootstrap() = delete;

  // The embedded default: the backend kept in the application support folder, connected as
  // this device, whose sign-in survives restarts. Its document cache keeps every document the
  // device has seen, with no size limit. A second call keeps the app made by the first.
  static QCoro::Task<> initialize(CloudProjectOptions options);
  static QCoro::Task<> initialize(CloudProjectOptions options, Connect connect);

  // None before initialize has succeeded.
  static std::shared_ptr<CloudApp> defaultApp();
  static bool isInitialized() { return defaultApp() != nullptr; }
};

// The project id of the initialised default app; StateError before start-up made it.
std::string firebaseProjectId();

// The embedded backend's own device.
std::shared_ptr<CloudApp> connectEmbeddedDefault(const CloudProjectOptions& options);

// The cloud's part of start-up, over the default app made by `connect`: the crash sink installed
// with that app as its source, the cloud initialisation, and the re-check of a user still signed
// in on this device (reload, and sign-out when the account is gone). Errors go to `report`.
StartupSteps cloudStartupSteps(StartupReport report, FirebaseBootstrap::Connect connect = &connectEmbeddedDefault);

namespace testing {
// Forgets the default app, so each test starts as a fresh process would.
void resetDefaultApp();
}  // namespace testing

}  // namespace quorvel::cloud
