#pragma once

#include "core/reporting/crash_sink.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>

namespace quorvel {

class ProcessState;

// The one place every part of the app sends an error it did not expect. Each report becomes one
// scrubbed device log line ("ERROR [context]: text", "FATAL ..." when fatal; never the stack) and,
// once the reporting process state holds a crash sink, a crash report. No operation throws to its
// caller.
class ErrorReporter {
 public:
  ErrorReporter() = delete;

  // How long reportAndWait gives the upload.
  static constexpr std::chrono::seconds kUploadWait{5};

  // `stack` may be empty. `context` is a short lower-case phrase for what failed ("sign out").
  static void report(const std::exception_ptr& error, const QString& stack, const QString& context, bool fatal = false);

  // A fatal report just before the process ends (an error escaped everything): the log line,
  // and the report kept by the sink for the next start. Returns once both are written.
  static void reportBeforeExit(const std::exception_ptr& error, const QString& stack, const QString& context);

  // For an error that may already have been shown to a person: a friendly message was expected and
  // leaves no trace, except one that asks for a report when shown (an unconfirmed save) and was
  // shown. A provider's wrapper is judged by the error it carries. Everything else is reported.
  static void reportUnexpected(const std::exception_ptr& error, const QString& stack, const QString& context,
                               bool shownToAPerson = true);

  // Reports and gives the upload up to kUploadWait (on Clock::current()) before finishing. A failed
  // or late upload only adds a log line; a late one is not cancelled and may still finish.
  static QCoro::Task<void> reportAndWait(std::exception_ptr error, QString stack, QString context);

  // Writes `text`, scrubbed, to the device log.
  static void deviceLog(const QString& text);

  // `text` scrubbed of personal data and of the folders of the process state it reports into
  // (the platform's before the hook).
  static QString scrubbed(const QString& text);

  // The process-wide hook: from now on reports go to the crash sink kept in `process` (its
  // ProcessCrashSink, which may be filled later) and are scrubbed of its FolderRoots. The host
  // calls it once at start with its state; a test hands its own. Call it on the UI thread.
  static void reportInto(ProcessState& process);
};

}  // namespace quorvel
