#include "core/platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;
using quorvel::Clock;
using quorvel::ScopedVirtualClock;

TEST(VirtualClock, FiresDueTimersInOrderAtTheirOwnTime) {
  ScopedVirtualClock clock;
  const auto start = clock->now();
  std::vector<std::pair<int, std::int64_t>> fired;
  auto record = [&](int id) { return [&, id] { fired.emplace_back(id, clock->now().since(start).count()); }; };
  auto late = Clock::current().startTimer(300ms, record(3));
  auto early = Clock::current().startTimer(100ms, record(1));
  auto tie = Clock::current().startTimer(100ms, record(2));
  clock->advance(99ms);
  EXPECT_TRUE(fired.empty());
  clock->advance(150ms);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0], std::make_pair(1, std::int64_t(100'000)));
  EXPECT_EQ(fired[1], std::make_pair(2, std::int64_t(100'000)));
  EXPECT_EQ(clock->now().since(start).count(), 249'000);
  EXPECT_TRUE(late->isActive());
  late.reset();  // destroying the handle cancels it
  clock->advance(1s);
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST(VirtualClock, TimerStartedByACallbackFiresWithinTheSameAdvance) {
  ScopedVirtualClock clock;
  int count = 0;
  std::unique_ptr<quorvel::ClockTimer> next;
  auto first = Clock::current().startTimer(5s, [&] {
    ++count;
    next = Clock::current().startTimer(10s, [&] { ++count; });
  });
  clock->advance(15s);
  EXPECT_EQ(count, 2);
}
