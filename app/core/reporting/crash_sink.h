#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

namespace quorvel {

// Where ErrorReporter sends reports besides the device log: the cloud crash sink implements it
// and puts itself in the process state's ProcessCrashSink. Neither operation may fail to its caller.
class CrashSink {
 public:
  virtual ~CrashSink() = default;

  // Starts a crash report and returns at once; the upload goes on without the caller.
  virtual void submit(std::exception_ptr error, QString stack, QString context, bool fatal) = 0;

  // Uploads a crash report; finishes once the report is written, queued or dropped.
  virtual QCoro::Task<void> upload(std::exception_ptr error, QString stack, QString context, bool fatal) = 0;

  // A fatal report just before the process ends: nothing asynchronous will run any more, so a
  // sink that can keep it for the next start does so before returning.
  virtual void submitBeforeExit(std::exception_ptr error, QString stack, QString context) {
    submit(std::move(error), std::move(stack), std::move(context), true);
  }
};

// The crash sink of a process, a part of its ProcessState; empty until one is installed there.
struct ProcessCrashSink {
  std::shared_ptr<CrashSink> sink;
};

}  // namespace quorvel
