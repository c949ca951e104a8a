/*
 * Tests the two steps that turn raw connection answers into statuses. In the first, a flag of true
 * stands for a cached answer and false for one from the server, and a first cached answer is held
 * back for a grace period timed by the virtual clock. The second joins a current async value with
 * later ones into one stream. Statuses records what comes out of either.
 */
#include "core/data/firestore/connection_status.h"
#include "core/platform/clock.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using enum ConnectionStatus;

struct Statuses {
  std::vector<ConnectionStatus> seen;
  std::vector<CaughtError> errors;
  bool done = false;
  StreamSubscription<ConnectionStatus> subscription;
  // The callbacks hold this, so the object must stay where it is for as long as the subscription
  // can deliver.
  void listen(const Stream<ConnectionStatus>& stream) {
    subscription = stream.listen([this](const ConnectionStatus& s) { seen.push_back(s); },
                                 [this](const CaughtError& e) { errors.push_back(e); }, [this] { done = true; });
  }
};

class ConfirmConnectionStatusTest : public ::testing::Test {
 protected:
  // Declared first so that virtual time is in place before the stream can start a timer, and is
  // taken down last.
  ScopedVirtualClock clock;
  StreamController<bool> flags;
  Statuses statuses;
  void SetUp() override { statuses.listen(confirmConnectionStatus(flags.stream())); }
};

TEST_F(ConfirmConnectionStatusTest, ACachedAnswerIsBelievedAfterFiveSecondsFromTheFirstOne) {
  flags.add(true);
  clock->advance(2s);
  flags.add(true);  // no second timer
  // 2 s + 2.999 s is 4.999 s after the first flag, 1 ms short of the grace. Had the second flag
  // restarted the timer, offline would come only at 7 s.
  clock->advance(2999ms);
  EXPECT_TRUE(statuses.seen.empty());
  clock->advance(1ms);
  EXPECT_EQ(statuses.seen, std::vector{offline});
  flags.add(true);  // settled: at once
  EXPECT_EQ(statuses.seen, (std::vector{offline, offline}));
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(ConfirmConnectionStatusTest, AServerAnswerWithinTheGraceIsOnlineAndNoOfflineFollows) {
  flags.add(true);
  clock->advance(4s);
  flags.add(false);
  // Runs well past the 5 s mark, where a timer left over from the cached flag would have added an
  // offline.
  clock->advance(10s);
  EXPECT_EQ(statuses.seen, std::vector{online});
  flags.add(true);  // after the first server answer a cached one means offline at once
  flags.add(false);
  EXPECT_EQ(statuses.seen, (std::vector{online, offline, online}));
}

TEST_F(ConfirmConnectionStatusTest, ErrorsPassOnAndTheEndClosesWithoutATimer) {
  flags.add(true);
  // An error is passed through without settling the status: the grace timer goes on until the
  // stream closes.
  flags.addError(CaughtError::of(std::runtime_error("probe failed")));
  EXPECT_EQ(statuses.errors.size(), 1u);
  flags.close();
  EXPECT_TRUE(statuses.done);
  EXPECT_EQ(clock->pendingTimers(), 0);
  clock->advance(10s);
  EXPECT_TRUE(statuses.seen.empty());
}

TEST_F(ConfirmConnectionStatusTest, CancellingStopsTheGraceAndTheFlags) {
  flags.add(true);
  statuses.subscription.cancel();
  // Cancelling has to release both the timer and the source; otherwise a late offline could still
  // fire.
  EXPECT_EQ(clock->pendingTimers(), 0);
  EXPECT_FALSE(flags.hasListener());
}

using Value = AsyncValue<ConnectionStatus>;

TEST(ConnectionChanges, AnswersWithTheFirstSettledValueThenOnlyKnownStatuses) {
  const CaughtError failure = CaughtError::of(std::runtime_error("status failed"));
  const struct {
    const char* name;
    Value current;
    // These are added only after listening, while current is handed over up front. A failure
    // counts in errors only when it is the first settled answer; later failures and loading values
    // are dropped.
    std::vector<Value> later;
    std::vector<ConnectionStatus> statuses;
    int errors;
  } cases[] = {
      {"known now", Value::data(online), {Value::data(offline)}, {online, offline}, 0},
      {"loading now", Value::loading(), {Value::loading(), Value::data(offline), Value::data(online)}, {offline, online},
       0},
      {"failed now", Value::error(failure), {Value::data(online)}, {online}, 1},
      {"failure after the answer is ignored", Value::data(online), {Value::error(failure), Value::loading()}, {online},
       0},
      {"a failure answers first", Value::loading(), {Value::error(failure), Value::data(offline)}, {offline}, 1},
  };
  for (const auto& c : cases) {
    auto later = StreamController<Value>::broadcast();
    Statuses statuses;
    statuses.listen(connectionChanges(c.current, later.stream()));
    for (const auto& value : c.later) later.add(value);
    EXPECT_EQ(statuses.seen, c.statuses) << c.name;
    EXPECT_EQ(int(statuses.errors.size()), c.errors) << c.name;
    later.close();
    EXPECT_TRUE(statuses.done) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
