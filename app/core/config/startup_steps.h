#pragma once

#include "core/config/cloud_project_options.h"
#include "core/config/startup_report.h"
#include "core/providers/process_state.h"
#include "core/providers/provider_override.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace quorvel {

// What start-up runs, in order. Each may fail; the cloud steps are the cloud layer's.
struct StartupSteps {
  // Run by the start sequence once the environment is entered, before the start-up view.
  std::function<void()> installCrashSink;
  std::function<void(ProcessState&)> registerLicences;
  std::function<CloudProjectOptions()> options;
  std::function<QCoro::Task<>(CloudProjectOptions)> initializeCloud;  // persistent, unlimited offline cache
  std::function<bool()> hasSignedInUser;
  std::function<QCoro::Task<>()> reloadUser;
  std::function<QCoro::Task<>()> signOut;
  StartupReport report;
  // Reports an error that ends the process: synchronously, so the report survives the abort
  // that follows (the crash sink keeps it for the next start). Without it, `report` is used.
  StartupReport reportBeforeExit;
  // Joined to the app's provider container once start-up is done.
  std::vector<ProviderOverride> appOverrides;
  // The host's state that outlives every container; start-up makes one when none is given.
  std::shared_ptr<ProcessState> processState;
};

}  // namespace quorvel
