#pragma once

#include "core/reporting/crash_sink.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>

namespace quorvel {

// The one place every part of the app sends an error it did not expect. Each report becomes one
// scrubbed device log line ("ERROR [context]: text", "FATAL ..." when fatal; never the stack) and,
// once a crash sink is installed, a crash report. No operation throws to its caller.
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

  // Installed once by the cloud crash sink at start-up; until then reports only reach the log.
  // nullptr removes the sink (tests).
  static void installSink(std::shared_ptr<CrashSink> sink);
};

}  // namespace quorvel
