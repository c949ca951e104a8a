/*
 * Checks how sign-out waits for stations that may still be printing. Stations are registered under
 * an address with a stop function; stopAndFinish() runs those functions and waits for their tasks.
 * Some tests hold a task open with a Completer and move a virtual clock, so the limit of the wait
 * is reached without real time passing.
 */
#include "sales_test_support.h"

#include "core/data/sales/print_station_registry.h"
#include "core/data/sales/sales_error_report.h"
#include "core/providers/completer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

struct Reports {
  std::vector<std::string> contexts;
  // The returned receiver holds this object's address, so Reports is declared before the registry
  // and outlives it.
  SalesErrorReceiver receiver() {
    return [this](const std::exception_ptr&, const std::string&, const std::string& context) {
      contexts.push_back(context);
    };
  }
};

PrintStationRegistry::StopFunction stopWith(Completer<int> done, std::shared_ptr<int> calls) {
  return [done, calls]() -> QCoro::Task<void> {
    ++*calls;
    co_await done.future();
  };
}

TEST(PrintStationRegistry, AnEmptyRegistryFinishesAtOnce) {
  ScopedVirtualClock clock;
  PrintStationRegistry registry;
  bool finished = false;
  // The registry and the flag are passed as parameters because a coroutine keeps its parameters in
  // its frame, while captures would die with this temporary closure.
  auto task = [](PrintStationRegistry& r, bool& f) -> QCoro::Task<> {
    co_await r.stopAndFinish();
    f = true;
  }(registry, finished);
  EXPECT_TRUE(finished);
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST(PrintStationRegistry, StopsEveryStationTogetherAndEmptiesItself) {
  ScopedVirtualClock clock;
  Reports reports;
  PrintStationRegistry registry(reports.receiver());
  Completer<int> first, second;
  auto calls = std::make_shared<int>(0);
  int stationA = 0, stationB = 0, stationC = 0;
  registry.add(&stationA, stopWith(first, calls));
  registry.add(&stationB, stopWith(second, calls));
  registry.add(&stationC, stopWith(second, calls));
  EXPECT_TRUE(registry.remove(&stationC));
  EXPECT_FALSE(registry.remove(&stationC));
  // Both completers are done before the stop begins. With C removed, two of the three stop
  // functions run, so the counter ends at 2.
  second.complete(0);
  first.complete(0);
  EXPECT_TRUE(outcomeOf(registry.stopAndFinish()).ok());
  EXPECT_EQ(*calls, 2);
  EXPECT_TRUE(registry.isEmpty());
  EXPECT_TRUE(reports.contexts.empty());
}

TEST(PrintStationRegistry, AStationThatDoesNotStopIsReportedAndSignOutGoesOn) {
  ScopedVirtualClock clock;
  Reports reports;
  PrintStationRegistry registry(reports.receiver());
  Completer<int> never;
  auto calls = std::make_shared<int>(0);
  int station = 0;
  registry.add(&station, stopWith(never, calls));
  bool finished = false;
  auto task = [](PrintStationRegistry& r, bool& f) -> QCoro::Task<> {
    co_await r.stopAndFinish();
    f = true;
  }(registry, finished);
  // After 14 s the wait must still hold; one more second brings it to 15 s, where it gives up.
  clock->advance(14s);
  QCoreApplication::processEvents();
  EXPECT_FALSE(finished);
  clock->advance(1s);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(finished);
  EXPECT_EQ(reports.contexts, std::vector<std::string>{"sign out: a ticket was still printing"});
  never.complete(0);  // the late station finishes; nothing more is reported
  QCoreApplication::processEvents();
  EXPECT_EQ(reports.contexts.size(), 1u);
}

TEST(PrintStationRegistry, AStationsOwnErrorPassesToTheCaller) {
  ScopedVirtualClock clock;
  PrintStationRegistry registry;
  int station = 0;
  registry.add(&station, []() -> QCoro::Task<void> {
    throw StateError("printer lost");
    // This unreachable co_return makes the lambda a coroutine, so the exception is stored in its
    // task instead of leaving the call itself.
    co_return;
  });
  const auto outcome = outcomeOf(registry.stopAndFinish());
  EXPECT_EQ(outcome.message, "printer lost");
}

}  // namespace
}  // namespace quorvel::testing
