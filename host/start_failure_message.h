#pragma once

#include <QString>

namespace quorvel::host {

inline const QString startFailureCaption = QStringLiteral("Quorvel");
inline const QString startFailureText = QStringLiteral("Couldn't start Quorvel. Restart the computer and try again.");

// Shows an error message box with an OK button and waits until it is closed. Needs a
// QGuiApplication; also written to the standard error stream for logs.
void showStartFailure(const QString& caption, const QString& text);

}  // namespace quorvel::host
