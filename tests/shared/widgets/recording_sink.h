#pragma once

#include "support/reporting_sink.h"
#include "core/reporting/crash_sink.h"
#include "core/reporting/error_reporter.h"

#include <QStringList>

#include <memory>

namespace quorvel::testing {

// Installs itself as the crash sink for a test and keeps what was reported.
class RecordingSink : public CrashSink {
 public:
  static std::shared_ptr<RecordingSink> install() {
    auto sink = std::make_shared<RecordingSink>();
    quorvel::testing::reportToSink(sink);
    return sink;
  }
  ~RecordingSink() override = default;

  void submit(std::exception_ptr error, QString, QString context, bool) override {
    contexts.append(context);
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      texts.append(QString::fromStdString(e.what()));
    } catch (...) {
      texts.append(QString());
    }
  }
  QCoro::Task<void> upload(std::exception_ptr, QString, QString, bool) override { co_return; }

  QStringList contexts;
  QStringList texts;
};

// Removes the sink when the test ends.
struct InstalledRecordingSink {
  std::shared_ptr<RecordingSink> sink = RecordingSink::install();
  ~InstalledRecordingSink() { quorvel::testing::reportToSink(nullptr); }
  RecordingSink* operator->() { return sink.get(); }
};

}  // namespace quorvel::testing
