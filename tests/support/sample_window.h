#pragma once

// A window of the app's theme around a QML sample laid out against `win.width`, with a toast
// layer, for render tests of kit pieces and screens. The sample sees the kit and `modules` (those
// of the screens it shows).

#include <QString>
#include <QStringList>

namespace quorvel::testing {

inline QString sampleWindowQml(int width, int height, const char* body,
                               const QStringList& modules = {QStringLiteral("Quorvel")}) {
  return QStringLiteral(
             "import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport %4\n"
             "ApplicationWindow {\n id: win; width: %1; height: %2; visible: true; color: AppTheme.pageBackground\n"
             " font: AppTheme.bodyFont\n"
             " %3\n"
             " AppToastLayer { id: toasts }\n}\n")
      .arg(width)
      .arg(height)
      .arg(QString::fromUtf8(body), modules.join(QStringLiteral("\nimport ")));
}

}  // namespace quorvel::testing
