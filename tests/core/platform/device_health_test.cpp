#include "core/platform/device_health.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;
using quorvel::ClockVerdict;
using quorvel::clockVerdictOf;
using quorvel::Instant;

TEST(ClockVerdict, FollowsTheServerOffsetElseTheNewestSalesEvent) {
  const Instant now = Instant::fromMicrosSinceEpoch(1'750'000'000'000'000);
  struct Case {
    const char* name;
    std::optional<Instant> newest;
    std::optional<std::chrono::microseconds> offset;
    ClockVerdict expected;
  };
  const std::vector<Case> cases = {
      {"exactly 300 s ahead of the server", std::nullopt, 300s, ClockVerdict::clockRight},
      {"exactly 300 s behind the server", std::nullopt, -300s, ClockVerdict::clockRight},
      {"a microsecond past 300 s ahead", std::nullopt, 300'000'001us, ClockVerdict::clockOffServer},
      {"a microsecond past 300 s behind", std::nullopt, -300'000'001us, ClockVerdict::clockOffServer},
      {"a known offset outweighs a future event", now.plus(1h), 2s, ClockVerdict::clockRight},
      {"an event exactly 300 s ahead", now.plus(300s), std::nullopt, ClockVerdict::clockRight},
      {"an event a microsecond past 300 s ahead", now.plus(300'000'001us), std::nullopt,
       ClockVerdict::clockBehindRecords},
      {"an event in the past", now.minus(24h), std::nullopt, ClockVerdict::clockRight},
      {"nothing known", std::nullopt, std::nullopt, ClockVerdict::clockRight},
  };
  for (const Case& c : cases) EXPECT_EQ(clockVerdictOf(c.newest, now, c.offset), c.expected) << c.name;
}
