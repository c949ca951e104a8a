/*
 * Turns QML warnings into test failures. The installed handler prints each message to stderr, then
 * adds those above info level that come from QML to a shared list and fails the current test at
 * once.
 */
#include "support/qml_warning_guard.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstdio>

namespace quorvel::testing {
namespace {

QStringList& seenWarnings() {
  static QStringList warnings;
  return warnings;
}

// The logging category decides first; other messages count if their text names a .qml position or
// starts with a qrc path.
bool comesFromQml(const QMessageLogContext& context, const QString& message) {
  const QString category = QString::fromLatin1(context.category ? context.category : "");
  if (category.startsWith(QLatin1String("qml")) || category.startsWith(QLatin1String("js"))) return true;
  return message.contains(QLatin1String(".qml:")) || message.startsWith(QLatin1String("qrc:/"));
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  std::fprintf(stderr, "%s\n", qPrintable(message));
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (!comesFromQml(context, message)) return;
  seenWarnings().append(message);
  ADD_FAILURE() << "QML warning: " << message.toStdString();
}

}  // namespace

void installQmlWarningGuard() { qInstallMessageHandler(handleMessage); }

// Emptying the list doesn't undo the failures already recorded.
QStringList takeQmlWarnings() {
  QStringList warnings = seenWarnings();
  seenWarnings().clear();
  return warnings;
}

}  // namespace quorvel::testing
