/*
 * Turns an exception into one scrubbed device log line and, when a sink is installed, a crash
 * report handed to that sink. Each report is logged first, so the line exists even if the sink
 * then throws or stalls. The sink and the folders to scrub come from a hook that reportInto sets
 * and each report reads afresh. Only reportAndWait waits: it races the upload against a timer
 * through a shared UploadWait, which the upload may outlast.
 */
#include "core/reporting/error_reporter.h"

#include "core/reporting/crash_scrub.h"
#include "core/errors/device_log.h"
#include "core/errors/error_text.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/folder_roots.h"
#include "core/providers/process_state.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <utility>

namespace quorvel {
namespace {

// What the reporter takes from the process state it reports into.
struct ReportingHook {
  // Points at the holder, not at the sink itself, so a sink put there after reportInto is still
  // found.
  std::shared_ptr<ProcessCrashSink> sink;
  std::shared_ptr<FolderRoots> folders;
};

// The one process global of reporting: the terminate handler, Qt's message handler and worker
// threads report with no container or state at hand.
std::shared_ptr<const ReportingHook>& reportingHook() {
  static std::shared_ptr<const ReportingHook> hook;
  return hook;
}

// Null when there is no hook yet, the hook has no holder, or the holder is still empty.
std::shared_ptr<CrashSink> installedSink() {
  const std::shared_ptr<const ReportingHook> hook = reportingHook();
  return hook && hook->sink ? hook->sink->sink : nullptr;
}

QString logLine(const std::exception_ptr& error, const QString& context, bool fatal) {
  return (fatal ? QStringLiteral("FATAL") : QStringLiteral("ERROR")) + QStringLiteral(" [") + context +
         QStringLiteral("]: ") + errorText(error);
}

// Rethrows the error to match its type. Wrappers are unwrapped recursively with the same
// shownToAPerson; one with nothing inside counts as unexpected and is reported.
bool deservesReport(const std::exception_ptr& error, bool shownToAPerson) {
  try {
    std::rethrow_exception(error);
  } catch (const ProviderException& wrapper) {
    return !wrapper.inner() || deservesReport(wrapper.inner(), shownToAPerson);
  } catch (const FriendlyMessageException& friendly) {
    return shownToAPerson && friendly.reportWhenShown();
  } catch (...) {
    return true;
  }
}

// The race between an upload and its time-out: the first to settle decides, and wakes the waiting
// reporter through the event loop, never from inside the timer's own callback.
class UploadWait {
 public:
  void settle(std::exception_ptr outcome) {
    // The timer and the upload both end here. Ignoring the second call keeps the first outcome and
    // stops the waiter being resumed twice.
    if (settled_) return;
    settled_ = true;
    outcome_ = std::move(outcome);
    // Settled before reportAndWait suspended: await_ready then sees settled_ and the reporter goes
    // straight on.
    if (!waiter_) return;
    auto waiter = std::exchange(waiter_, {});
    if (auto* app = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    } else {
      waiter.resume();
    }
  }

  const std::exception_ptr& outcome() const { return outcome_; }
  std::unique_ptr<ClockTimer> timer;

  struct Awaiter {
    UploadWait& wait;
    bool await_ready() const noexcept { return wait.settled_; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { wait.waiter_ = handle; }
    void await_resume() const noexcept {}
  };
  Awaiter settled() { return Awaiter{*this}; }

 private:
  bool settled_ = false;
  std::exception_ptr outcome_;
  std::coroutine_handle<> waiter_;
};

// Runs detached: it outlives reportAndWait when the upload is late.
QCoro::Task<void> runUpload(std::shared_ptr<CrashSink> sink, std::shared_ptr<UploadWait> wait,
                            std::exception_ptr error, QString stack, QString context) {
  std::exception_ptr failure;
  try {
    co_await sink->upload(std::move(error), std::move(stack), std::move(context), false);
  } catch (...) {
    // Kept for settle; if it escaped, the waiter would learn nothing and sit until the time-out.
    failure = std::current_exception();
  }
  wait->settle(std::move(failure));
}

}  // namespace

void ErrorReporter::report(const std::exception_ptr& error, const QString& stack, const QString& context, bool fatal) {
  deviceLog(logLine(error, context, fatal));
  const std::shared_ptr<CrashSink> sink = installedSink();
  if (!sink) return;
  try {
    sink->submit(error, stack, context, fatal);
  } catch (...) {
    // Only logged: report would hand this failure to the same sink that just threw.
    deviceLog(QStringLiteral("ErrorReporter sink threw: ") + errorText(std::current_exception()));
  }
}

void ErrorReporter::reportBeforeExit(const std::exception_ptr& error, const QString& stack, const QString& context) {
  deviceLog(logLine(error, context, true));
  const std::shared_ptr<CrashSink> sink = installedSink();
  if (!sink) return;
  try {
    sink->submitBeforeExit(error, stack, context);
  } catch (...) {
    deviceLog(QStringLiteral("ErrorReporter sink threw: ") + errorText(std::current_exception()));
  }
}

void ErrorReporter::reportUnexpected(const std::exception_ptr& error, const QString& stack, const QString& context,
                                     bool shownToAPerson) {
  if (deservesReport(error, shownToAPerson)) report(error, stack, context, false);
}

QCoro::Task<void> ErrorReporter::reportAndWait(std::exception_ptr error, QString stack, QString context) {
  const std::shared_ptr<CrashSink> sink = installedSink();
  if (!sink) {
    report(error, stack, context, false);
    co_return;
  }
  // Logs directly, since report would also submit the error and the sink would get it twice.
  deviceLog(logLine(error, context, false));
  auto wait = std::make_shared<UploadWait>();
  try {
    // The timer belongs to the wait, so a raw pointer outlives every call of it.
    wait->timer = Clock::current().startTimer(kUploadWait, [w = wait.get()] {
      w->settle(std::make_exception_ptr(NetworkException("Crash report upload took longer than 5 seconds.", true)));
    });
    auto detached = runUpload(sink, wait, std::move(error), std::move(stack), std::move(context));
  } catch (...) {
    // A timer or upload that fails to start settles the wait too, so the co_await below cannot
    // hang on it.
    wait->settle(std::current_exception());
  }
  co_await wait->settled();
  // Dropped here because a late upload still shares the wait and would keep the timer along with
  // it.
  wait->timer.reset();
  if (wait->outcome()) {
    deviceLog(QStringLiteral("ErrorReporter upload did not finish: ") + errorText(wait->outcome()));
  }
}

void ErrorReporter::deviceLog(const QString& text) { writeDeviceLogLine(scrubbed(text)); }

QString ErrorReporter::scrubbed(const QString& text) {
  const std::shared_ptr<const ReportingHook> hook = reportingHook();
  return scrubForCrashReport(text, hook && hook->folders ? *hook->folders : FolderRoots());
}

void ErrorReporter::reportInto(ProcessState& process) {
  // Replaces the hook as a whole; a report that already copied the old pointer goes on with the
  // old sink holder and folders.
  reportingHook() = std::make_shared<const ReportingHook>(
      ReportingHook{process.shared<ProcessCrashSink>(), process.shared<FolderRoots>()});
}

}  // namespace quorvel
