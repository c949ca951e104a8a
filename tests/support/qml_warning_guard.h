#pragma once

#include <QString>
#include <QStringList>

namespace quorvel::testing {

// Routes Qt messages for the whole test program: a warning that names a QML or JS source
// fails the running test, so a screen that warns cannot pass.
void installQmlWarningGuard();

// Warnings seen since the last call (for tests that expect one).
QStringList takeQmlWarnings();

}  // namespace quorvel::testing
