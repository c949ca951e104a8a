#include "core/platform/device_clock.h"

#include "core/errors/exceptions.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <variant>
#include <vector>

using namespace std::chrono_literals;
using quorvel::ClockVerdict;
using quorvel::DeviceClockWatch;
using quorvel::ScopedVirtualClock;

namespace {

// Opens once to let a held measurement finish.
class Gate : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void opened();
};

// Hands out queued measurement results; while `hold` is set each measurement waits for the gate.
struct FakeServer {
  using Result = std::variant<std::optional<DeviceClockWatch::Offset>, std::exception_ptr>;
  std::deque<Result> results;
  int reads = 0;
  bool hold = false;
  Gate gate;

  DeviceClockWatch::OffsetReader reader() {
    return [this]() -> QCoro::Task<std::optional<DeviceClockWatch::Offset>> { return read(this); };
  }
  static QCoro::Task<std::optional<DeviceClockWatch::Offset>> read(FakeServer* server) {
    ++server->reads;
    if (server->hold) co_await qCoro(&server->gate, &Gate::opened);
    Result result = server->results.empty() ? Result(std::optional<DeviceClockWatch::Offset>()) : server->results.front();
    if (!server->results.empty()) server->results.pop_front();
    if (auto* error = std::get_if<std::exception_ptr>(&result)) std::rethrow_exception(*error);
    co_return std::get<std::optional<DeviceClockWatch::Offset>>(result);
  }
};

struct Recorder {
  std::vector<ClockVerdict> verdicts;
  std::vector<std::string> reports;
  DeviceClockWatch::FailureReporter reporter() {
    return [this](std::exception_ptr, const char* context) { reports.emplace_back(context); };
  }
  std::function<void(ClockVerdict)> listener() {
    return [this](ClockVerdict verdict) { verdicts.push_back(verdict); };
  }
};

}  // namespace

TEST(DeviceClockWatch, MeasuresRightAfterStartThenEveryHourAndKeepsTheLastOffset) {
  ScopedVirtualClock clock;
  FakeServer server;
  Recorder recorder;
  server.results = {std::optional(400s), std::optional<DeviceClockWatch::Offset>(), std::optional(2s)};
  auto deviceClock = DeviceClockWatch::start(server.reader(), recorder.reporter(), recorder.listener());
  EXPECT_EQ(deviceClock->verdict(), ClockVerdict::clockRight);
  EXPECT_EQ(server.reads, 0);  // not inside start itself

  clock->advance(0ms);
  EXPECT_EQ(server.reads, 1);
  EXPECT_EQ(deviceClock->verdict(), ClockVerdict::clockOffServer);

  clock->advance(3599s);
  EXPECT_EQ(server.reads, 1);
  clock->advance(1s);  // the hourly measurement gives none: the 400 s offset stays in force
  EXPECT_EQ(server.reads, 2);
  EXPECT_EQ(deviceClock->serverOffset(), std::optional<DeviceClockWatch::Offset>(400s));
  EXPECT_EQ(deviceClock->verdict(), ClockVerdict::clockOffServer);

  QCoro::waitFor(deviceClock->checkAgain());  // "Check Again"
  EXPECT_EQ(server.reads, 3);
  EXPECT_EQ(deviceClock->verdict(), ClockVerdict::clockRight);
  EXPECT_EQ(recorder.verdicts, (std::vector{ClockVerdict::clockOffServer, ClockVerdict::clockRight}));
  EXPECT_TRUE(recorder.reports.empty());
}

TEST(DeviceClockWatch, ReEvaluatesEveryMinuteAndOnEachNewSalesEvent) {
  ScopedVirtualClock clock;
  FakeServer server;  // never has an offset
  Recorder recorder;
  auto deviceClock = DeviceClockWatch::start(server.reader(), recorder.reporter(), recorder.listener(),
                                        clock->now().plus(330s));
  EXPECT_EQ(deviceClock->verdict(), ClockVerdict::clockBehindRecords);
  clock->advance(59s);
  EXPECT_EQ(deviceClock->verdict(), ClockVerdict::clockBehindRecords);
  clock->advance(1s);  // the event is now only 270 s ahead
  EXPECT_EQ(deviceClock->verdict(), ClockVerdict::clockRight);

  deviceClock->setNewestEventAt(clock->now().plus(1h));
  EXPECT_EQ(deviceClock->verdict(), ClockVerdict::clockBehindRecords);
  deviceClock->setNewestEventAt(std::nullopt);  // the newest event is loading again
  EXPECT_EQ(deviceClock->verdict(), ClockVerdict::clockRight);
}

TEST(DeviceClockWatch, OneMeasurementAtATimeAndNothingAfterDisposal) {
  ScopedVirtualClock clock;
  FakeServer server;
  Recorder recorder;
  server.hold = true;
  server.results = {std::optional(600s)};
  auto deviceClock = DeviceClockWatch::start(server.reader(), recorder.reporter(), recorder.listener());
  clock->advance(0ms);  // the first measurement starts and waits
  auto second = deviceClock->checkAgain();
  auto third = deviceClock->checkAgain();
  EXPECT_TRUE(second.isReady());
  EXPECT_TRUE(third.isReady());
  EXPECT_EQ(server.reads, 1);

  deviceClock->dispose();
  Q_EMIT server.gate.opened();
  QCoreApplication::processEvents();
  EXPECT_EQ(deviceClock->verdict(), ClockVerdict::clockRight);  // the late offset is dropped
  EXPECT_TRUE(recorder.verdicts.empty());
  clock->advance(2h);
  EXPECT_EQ(server.reads, 1);  // the timers ended with it
}

TEST(DeviceClockWatch, ReportsOnlyTheFirstFailedMeasurementAndKeepsTheVerdict) {
  ScopedVirtualClock clock;
  FakeServer server;
  Recorder recorder;
  const auto unreadable = std::make_exception_ptr(quorvel::FormatException("the server sent no readable Date"));
  server.results = {std::optional(500s), unreadable, unreadable};
  auto deviceClock = DeviceClockWatch::start(server.reader(), recorder.reporter(), recorder.listener());
  clock->advance(0ms);
  ASSERT_EQ(deviceClock->verdict(), ClockVerdict::clockOffServer);
  QCoro::waitFor(deviceClock->checkAgain());
  QCoro::waitFor(deviceClock->checkAgain());
  EXPECT_EQ(server.reads, 3);
  EXPECT_EQ(recorder.reports, (std::vector<std::string>{"server time check"}));
  EXPECT_EQ(deviceClock->verdict(), ClockVerdict::clockOffServer);
  EXPECT_EQ(deviceClock->serverOffset(), std::optional<DeviceClockWatch::Offset>(500s));
}

#include "device_clock_test.moc"
