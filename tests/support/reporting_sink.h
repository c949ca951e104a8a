#pragma once

// A test's reports go to a sink of its choosing the way the host's go to its own: through the crash
// sink of a process state handed to the error reporter.

#include "core/providers/process_state.h"
#include "core/reporting/crash_sink.h"
#include "core/reporting/error_reporter.h"

#include <memory>

namespace quorvel::testing {

// From now on reports go to `sink` (nowhere but the device log when it is null).
inline void reportToSink(std::shared_ptr<CrashSink> sink) {
  ProcessState process;
  process.part<ProcessCrashSink>().sink = std::move(sink);
  ErrorReporter::reportInto(process);  // the reporter keeps the part, not the state
}

}  // namespace quorvel::testing
