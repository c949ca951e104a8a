#pragma once

// Start-up's cloud initialisation: it makes this device's default cloud app (DefaultCloudApp, a
// part of the ProcessState) from the compiled-in project options, and supplies the cloud's steps
// of the start sequence.

#include "core/config/cloud_project_options.h"
#include "core/config/startup_steps.h"
#include "core/data/firebase/cloud_app.h"
#include "core/platform/folder_roots.h"
#include "core/providers/process_state.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::cloud {

// The options the default app was made from, a part of the ProcessState beside it.
struct DefaultCloudOptions {
  std::optional<CloudProjectOptions> options;
};

class FirebaseBootstrap {
 public:
  // Makes this device's connection to the cloud for the options.
  using Connect = std::function<std::shared_ptr<CloudApp>(const CloudProjectOptions&)>;

  FirebaseBootstrap() = delete;

  // Makes the default app of `process` with `connect` (the embedded backend kept in the
  // application support folder, connected as this device, whose sign-in survives restarts). Its
  // document cache keeps every document the device has seen, with no size limit. A default app
  // made earlier stays.
  static QCoro::Task<> initialize(std::shared_ptr<ProcessState> process, CloudProjectOptions options, Connect connect);
};

// The embedded backend's own device, its store and mails in the folders of `process`.
std::shared_ptr<CloudApp> connectEmbeddedDefault(const CloudProjectOptions& options, ProcessState& process);
// connectEmbeddedDefault in the folders of `process`.
FirebaseBootstrap::Connect embeddedConnector(std::shared_ptr<ProcessState> process);

// The project id of the initialised default app of `process`; StateError before start-up made it.
std::string firebaseProjectId(ProcessState& process);

// The cloud's part of start-up, over the default app of `process` made by `connect`: the crash
// sink installed with the default app as its source, the cloud initialisation, and the re-check
// of a user still signed in on this device (reload, and sign-out when the account is gone).
// Errors go to `report`. The steps carry `process` on to the app's containers. Without `connect`,
// the embedded backend in the folders of `process`.
StartupSteps cloudStartupSteps(std::shared_ptr<ProcessState> process, StartupReport report,
                               FirebaseBootstrap::Connect connect = {});

}  // namespace quorvel::cloud
