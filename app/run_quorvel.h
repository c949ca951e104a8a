#pragma once

#include "core/config/app_startup.h"
#include "core/config/start_refusal.h"

#include <QString>

class QQmlApplicationEngine;

namespace quorvel {

// The start sequence: error hooks that report as fatal, the start decision for this platform,
// the production environment (entered in the steps' process state, made here when none is
// given), and the start-up view with `steps`. Loads the root view into
// `engine`; a refused start shows only the refusal's message. The start-up view is parented to
// the engine.
void runQuorvel(QQmlApplicationEngine& engine, StartupSteps steps, RunPlatform platform = RunPlatform::windows);

}  // namespace quorvel
