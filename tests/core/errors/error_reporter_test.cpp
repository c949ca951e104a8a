/*
 * Follows an error from the reporter to its two outputs, a scrubbed line in the device log and a
 * call on the crash sink. report logs and then submits, reportUnexpected first filters out
 * friendly messages that need no report, and reportAndWait uses the sink's upload and waits for it
 * up to five seconds. FakeSink records what arrives and can throw, fail or stall on a Gate, while
 * a virtual clock moves the time limit without real waiting. The installed sink outlives a single
 * test unless removed, so the fixture's TearDown takes it out.
 */
#include "support/reporting_sink.h"
#include "core/reporting/error_reporter.h"

#include "core/errors/error_text.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "core/providers/process_state.h"
#include "device_log_capture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <coroutine>
#include <thread>
#include <vector>

using namespace quorvel;
using namespace std::chrono_literals;
using quorvel::testing::DeviceLogCapture;

namespace {

// A friendly error that still deserves a report when shown, as an unconfirmed save does.
class ReportWhenShownError : public FriendlyMessageException {
 public:
  ReportWhenShownError() : FriendlyMessageException("Saved, but the server didn't confirm it.") {}
  // This makes reportUnexpected treat the error differently by audience: reported when a person
  // saw it, dropped like any friendly message when nobody did.
  bool reportWhenShown() const override { return true; }
};

// Holds an upload until the test opens it.
class Gate {
 public:
  // The flag is set before anyone is resumed, so a coroutine that awaits the gate again goes
  // straight through. Taking the list out first keeps the loop clear of changes made by resumed
  // code, and means a second call resumes no handle twice. Waiters continue inside this call, on
  // the caller's stack.
  void open() {
    opened_ = true;
    for (auto waiter : std::exchange(waiters_, {})) waiter.resume();
  }
  // Awaiters may be copied on their way to the coroutine machinery, so they only refer to the gate.
  struct Awaiter {
    Gate& gate;
    // Once the gate is open there is nothing left to resume a new waiter, so it must not suspend
    // at all.
    bool await_ready() const noexcept { return gate.opened_; }
    void await_suspend(std::coroutine_handle<> waiter) { gate.waiters_.push_back(waiter); }
    void await_resume() const noexcept {}
  };
  // The awaiter holds a reference, so the gate has to live until every coroutine waiting on it has
  // been resumed.
  Awaiter opened() { return Awaiter{*this}; }

 private:
  bool opened_ = false;
  std::vector<std::coroutine_handle<>> waiters_;
};

// Keeps the error as its text, taken when the call arrives, so that tests can compare plain
// values.
struct SinkCall {
  QString error;
  QString stack;
  QString context;
  bool fatal;
};

class FakeSink : public CrashSink {
 public:
  // Throws before recording, so a sink that is down leaves submitted empty.
  void submit(std::exception_ptr error, QString stack, QString context, bool fatal) override {
    if (submitThrows) throw std::runtime_error("sink down");
    submitted.push_back({errorText(error), stack, context, fatal});
  }
  // The call is recorded before the wait, so a test can see an upload that has started but not
  // ended. uploadsFinished goes up before the failure is thrown, so it counts uploads that got
  // past the gate, failed ones included.
  QCoro::Task<void> upload(std::exception_ptr error, QString stack, QString context, bool fatal) override {
    uploads.push_back({errorText(error), stack, context, fatal});
    if (gate) co_await gate->opened();
    ++uploadsFinished;
    if (!uploadFailsWith.empty()) throw CloudException(uploadFailsWith, "");
  }

  bool submitThrows = false;
  // Not owned. Null lets an upload run through without suspending.
  Gate* gate = nullptr;
  // The cloud code to fail with; empty means the upload succeeds.
  std::string uploadFailsWith;
  std::vector<SinkCall> submitted;
  std::vector<SinkCall> uploads;
  int uploadsFinished = 0;
};

std::exception_ptr stateError(const char* text) { return std::make_exception_ptr(StateError(text)); }

QStringList lines(std::initializer_list<const char*> texts) {
  QStringList result;
  for (const char* text : texts) result << QString::fromUtf8(text);
  return result;
}

class ErrorReporterTest : public ::testing::Test {
 protected:
  // The sink is set for the whole process, so one left behind would receive the next test's
  // reports.
  void TearDown() override { quorvel::testing::reportToSink(nullptr); }

  // The test and the reporter share ownership, which lets the test read the recorded calls
  // afterwards.
  std::shared_ptr<FakeSink> installFakeSink() {
    auto sink = std::make_shared<FakeSink>();
    quorvel::testing::reportToSink(sink);
    return sink;
  }

  DeviceLogCapture log;
};

TEST_F(ErrorReporterTest, ReportWithoutSinkWritesOneScrubbedLineWithItsLevel) {
  ErrorReporter::report(stateError("no account for jo@example.com"), "stack #0", "sign out");
  ErrorReporter::report(stateError("boom"), "", "zone", true);
  // The stack "stack #0" given above appears nowhere in the log, and the address is replaced
  // before the line is written. The fourth argument turns ERROR into FATAL.
  EXPECT_EQ(log.lines, lines({"ERROR [sign out]: no account for <email>", "FATAL [zone]: boom"}));
}

TEST_F(ErrorReporterTest, ReportHandsEverythingToTheSinkButKeepsTheStackOutOfTheLog) {
  auto sink = installFakeSink();
  ErrorReporter::report(stateError("boom"), "at main()", "start-up", true);
  EXPECT_EQ(log.lines, lines({"FATAL [start-up]: boom"}));
  ASSERT_EQ(sink->submitted.size(), 1u);
  EXPECT_EQ(sink->submitted[0].error, "boom");
  EXPECT_EQ(sink->submitted[0].stack, "at main()");
  EXPECT_EQ(sink->submitted[0].context, "start-up");
  EXPECT_TRUE(sink->submitted[0].fatal);
  // A plain report doesn't start an upload; only reportAndWait takes that path.
  EXPECT_TRUE(sink->uploads.empty());
}

// The host hooks the reporter into its state before the cloud's sink is made there: the sink
// that state holds when a report comes is the one that gets it, from any thread, and a state
// hooked later takes over.
TEST_F(ErrorReporterTest, ReportsGoToTheSinkOfTheStateItReportsInto) {
  auto host = std::make_shared<ProcessState>();
  ErrorReporter::reportInto(*host);
  // The state has no sink yet, so this one reaches the log alone and isn't delivered later: the
  // sink's first entry below is the next report.
  ErrorReporter::report(stateError("before the sink"), "", "start-up");

  auto sink = std::make_shared<FakeSink>();
  host->part<ProcessCrashSink>().sink = sink;
  ErrorReporter::report(stateError("on the UI thread"), "", "sign out");
  // join() ends the worker before the list is read, so its entry is there and nothing else is
  // writing to it.
  std::thread([] { ErrorReporter::report(stateError("on a worker"), "", "export"); }).join();
  ASSERT_EQ(sink->submitted.size(), 2u);
  EXPECT_EQ(sink->submitted[0].error, "on the UI thread");
  EXPECT_EQ(sink->submitted[1].error, "on a worker");

  // The hook keeps the sink, not the state: a state gone still reports, and nothing dangles.
  host.reset();
  ErrorReporter::report(stateError("after the state"), "", "zone", true);
  ASSERT_EQ(sink->submitted.size(), 3u);

  ProcessState another;
  ErrorReporter::reportInto(another);
  ErrorReporter::report(stateError("elsewhere"), "", "zone");
  // The new state has no sink, and the old one must not be used in its place, so the count stays
  // at three. The log has a line for each of the five reports, with or without a sink.
  EXPECT_EQ(sink->submitted.size(), 3u);
  EXPECT_EQ(log.lines.size(), 5);
}

TEST_F(ErrorReporterTest, SinkThatThrowsOnlyAddsALogLine) {
  auto sink = installFakeSink();
  sink->submitThrows = true;
  EXPECT_NO_THROW(ErrorReporter::report(stateError("boom"), "", "sign out"));
  // The report's own line comes first, so a broken sink can't cost the log the original error.
  EXPECT_EQ(log.lines, lines({"ERROR [sign out]: boom", "ErrorReporter sink threw: sink down"}));
}

TEST_F(ErrorReporterTest, DeviceLogScrubsAnyText) {
  ErrorReporter::deviceLog("order total 12.50 for +44 7700 900 123");
  // The two digits before the point in 12.50 become a single mark, so the log doesn't show how
  // large the amount was.
  EXPECT_EQ(log.lines, lines({"order total #.## for <phone>"}));
}

// shownToAPerson is passed to the reporter; reported is the outcome expected in both the log and
// the sink.
struct UnexpectedCase {
  const char* what;
  std::exception_ptr error;
  bool shownToAPerson;
  bool reported;
};

void PrintTo(const UnexpectedCase& c, std::ostream* os) { *os << c.what; }

// Takes the parameter through WithParamInterface because ErrorReporterTest already derives from
// Test; TestWithParam would bring in that base a second time.
class ReportUnexpected : public ErrorReporterTest, public ::testing::WithParamInterface<UnexpectedCase> {};

TEST_P(ReportUnexpected, ReportsOnlyWhatWasNotAnExpectedFriendlyMessage) {
  const UnexpectedCase& c = GetParam();
  auto sink = installFakeSink();
  ErrorReporter::reportUnexpected(c.error, "", "action failed: Couldn't save.", c.shownToAPerson);
  // An error that is filtered out must leave no trace in the log either, not just stay away from
  // the sink.
  EXPECT_EQ(log.lines.size(), c.reported ? 1 : 0) << log.lines.join("\n").toStdString();
  EXPECT_EQ(sink->submitted.size(), c.reported ? 1u : 0u);
  // The guard keeps the index off an empty list in the cases that expect no report.
  if (c.reported) {
    EXPECT_FALSE(sink->submitted[0].fatal);
  }
}

const auto friendly = [] { return std::make_exception_ptr(FriendlyMessageException("Still loading. Try again.")); };
const auto unconfirmed = [] { return std::make_exception_ptr(ReportWhenShownError()); };
const auto wrap = [](std::exception_ptr inner) {
  return std::make_exception_ptr(ProviderException(std::move(inner), "provider failed"));
};

// Wrappers are judged by what they carry: a wrapped friendly message stays quiet, while a wrapped
// unconfirmed save that was shown is reported as the bare one is. Being shown matters only for the
// unconfirmed save; a state error is reported either way.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportUnexpected,
    ::testing::Values(UnexpectedCase{"friendly message, shown", friendly(), true, false},
                      UnexpectedCase{"friendly message, not shown", friendly(), false, false},
                      UnexpectedCase{"unconfirmed save, shown", unconfirmed(), true, true},
                      UnexpectedCase{"unconfirmed save, not shown", unconfirmed(), false, false},
                      UnexpectedCase{"state error, not shown", stateError("bad"), false, true},
                      UnexpectedCase{"state error, shown", stateError("bad"), true, true},
                      UnexpectedCase{"provider wrapper of a friendly message", wrap(friendly()), true, false},
                      UnexpectedCase{"provider wrapper of an unconfirmed save", wrap(unconfirmed()), true, true},
                      UnexpectedCase{"provider wrapper of a state error", wrap(stateError("bad")), false, true},
                      UnexpectedCase{"not a standard exception", std::make_exception_ptr(7), false, true}));

TEST_F(ErrorReporterTest, ReportAndWaitWithoutSinkReportsAndFinishesAtOnce) {
  ScopedVirtualClock clock;
  auto task = ErrorReporter::reportAndWait(stateError("boom"), "", "owner registration");
  // Ready without a single pass of the event loop, so a caller loses no time when there is no
  // sink.
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(log.lines, lines({"ERROR [owner registration]: boom"}));
}

TEST_F(ErrorReporterTest, ReportAndWaitUploadsInsteadOfSubmittingAndWaitsForIt) {
  ScopedVirtualClock clock;
  auto sink = installFakeSink();
  Gate gate;
  sink->gate = &gate;
  auto task = ErrorReporter::reportAndWait(stateError("boom"), "at register()", "owner registration");
  // Two seconds is inside the limit of five, so the task must still be waiting for the closed
  // gate.
  clock->advance(2s);
  QCoreApplication::processEvents();
  EXPECT_FALSE(task.isReady());
  gate.open();
  QCoro::waitFor(task);
  // The error goes out once, by upload; submitting it as well would send it twice.
  EXPECT_TRUE(sink->submitted.empty());
  ASSERT_EQ(sink->uploads.size(), 1u);
  EXPECT_EQ(sink->uploads[0].stack, "at register()");
  EXPECT_EQ(sink->uploads[0].context, "owner registration");
  EXPECT_FALSE(sink->uploads[0].fatal);
  EXPECT_EQ(log.lines, lines({"ERROR [owner registration]: boom"}));
  // An upload that ends in time has to cancel the timer of the limit, or it would stay behind on
  // the clock.
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(ErrorReporterTest, ReportAndWaitLogsAFailedUploadAndDoesNotThrow) {
  ScopedVirtualClock clock;
  auto sink = installFakeSink();
  sink->uploadFailsWith = "unavailable";
  EXPECT_NO_THROW(QCoro::waitFor(ErrorReporter::reportAndWait(stateError("boom"), "", "staff registration")));
  // The caller sees a normal finish, and the failure shows only as a second line, which carries
  // the code because the exception was given an empty message.
  EXPECT_EQ(log.lines, lines({"ERROR [staff registration]: boom", "ErrorReporter upload did not finish: unavailable"}));
}

TEST_F(ErrorReporterTest, ReportAndWaitGivesUpAfterFiveSecondsAndLetsTheUploadFinishLater) {
  ScopedVirtualClock clock;
  auto sink = installFakeSink();
  Gate gate;
  sink->gate = &gate;
  auto task = ErrorReporter::reportAndWait(stateError("boom"), "", "owner registration");
  // One millisecond short of the limit the task is still waiting; the next step makes it exactly
  // 5000 ms and ends it.
  clock->advance(4999ms);
  QCoreApplication::processEvents();
  EXPECT_FALSE(task.isReady());
  clock->advance(1ms);
  QCoro::waitFor(task);
  ASSERT_EQ(log.lines.size(), 2);
  EXPECT_EQ(log.lines[1], "ErrorReporter upload did not finish: Crash report upload took longer than 5 seconds.");
  // Giving up ends the wait, not the upload, which is still suspended at the gate.
  EXPECT_EQ(sink->uploadsFinished, 0);
  gate.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(sink->uploadsFinished, 1);
  // The late finish adds no third line, as the caller has already been answered.
  EXPECT_EQ(log.lines.size(), 2);
}

}  // namespace
