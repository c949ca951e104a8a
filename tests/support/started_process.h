#pragma once

// A process as the start sequence leaves it, running in production: for tests of what runs after
// the start. A fresh ProcessState, as in a process not yet started, has no environment.

#include "core/platform/app_environment.h"
#include "core/providers/process_state.h"

#include <memory>

namespace quorvel::testing {

inline RunningEnvironment runningInProduction() {
  RunningEnvironment running;
  running.enter(AppEnvironment::prod);
  return running;
}

inline std::shared_ptr<ProcessState> startedProcessState() {
  auto state = std::make_shared<ProcessState>();
  state->part<RunningEnvironment>().enter(AppEnvironment::prod);
  return state;
}

// The container's process state, started.
inline ProviderOverride startedProcess() { return processStateProvider.overrideWithValue(startedProcessState()); }

}  // namespace quorvel::testing
