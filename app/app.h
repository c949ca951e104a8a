#pragma once

#include <QString>
#include <QtGlobal>

class QQmlApplicationEngine;

namespace quorvel {

class AppStartup;

// Loads the root view, hidden, into the engine: the start-up screen while `startup` runs (or
// fails), or only `refusal` when the start was refused. The host places and shows the window.
void loadRootView(QQmlApplicationEngine& engine, AppStartup* startup = nullptr, const QString& refusal = {});

}  // namespace quorvel
