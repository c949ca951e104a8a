#pragma once

#include <QtGlobal>

class QQmlApplicationEngine;

namespace quorvel {

// Loads the root view into the engine. The host calls this through `quorvel_app_main`.
void loadRootView(QQmlApplicationEngine& engine);

}  // namespace quorvel
