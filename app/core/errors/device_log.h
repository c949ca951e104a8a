#pragma once

#include <QLoggingCategory>
#include <QString>

namespace quorvel {

// The device log is Qt's logging category "quorvel.device"; its lines go to standard output,
// unwrapped and without any prefix of their own.
const QLoggingCategory& deviceLogCategory();

// Writes `line` to the device log as it is. Callers scrub first (ErrorReporter::deviceLog does).
void writeDeviceLogLine(const QString& line);

// Routes the device log category to standard output; every other message goes on to the handler
// that was installed before. Idempotent; the first write calls it.
void installDeviceLogOutput();

}  // namespace quorvel
