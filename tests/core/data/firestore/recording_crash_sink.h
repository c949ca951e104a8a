/*
 * Collects report contexts in order of arrival, whether they come through `submit` or `upload`,
 * for as long as a ScopedRecordingSink lives.
 */
#pragma once

// Installs itself as the error reporter's sink for a test and keeps the report contexts.

#include "support/reporting_sink.h"
#include "core/reporting/crash_sink.h"
#include "core/reporting/error_reporter.h"

#include <memory>
#include <vector>

namespace quorvel::testing {

class RecordingCrashSink final : public CrashSink {
 public:
  std::vector<QString> contexts;
  void submit(std::exception_ptr, QString, QString context, bool) override { contexts.push_back(context); }
  QCoro::Task<void> upload(std::exception_ptr, QString, QString context, bool) override {
    contexts.push_back(context);
    co_return;
  }
};

struct ScopedRecordingSink {
  std::shared_ptr<RecordingCrashSink> sink = std::make_shared<RecordingCrashSink>();
  ScopedRecordingSink() { quorvel::testing::reportToSink(sink); }
  // Scopes must not be nested: this sets nullptr, not the sink that was in place before, so an
  // outer scope would stop recording.
  ~ScopedRecordingSink() { quorvel::testing::reportToSink(nullptr); }
  std::vector<QString>& contexts() { return sink->contexts; }
};

}  // namespace quorvel::testing
