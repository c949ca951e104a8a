/*
 * Tests a stream that outlives its source's errors: failures are reported and, unless the options
 * say otherwise, passed to the reader, and a new source is listened to after a growing wait.
 * `Sources` keeps the sources the stream asked for, so the size of `made` counts the listens and
 * `last()` is the newest. Waits pass through the virtual clock's `advance`, which makes them exact
 * to the millisecond. A permission refusal is different: it ends the stream.
 */
#include "core/data/firestore/resilient_stream.h"
#include "core/errors/error_types.h"
#include "recording_crash_sink.h"
#include "stream_test_helpers.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

cloud::DocumentSnapshot snapshot(bool fromCache) {
  return cloud::DocumentSnapshot(cloud::ResourcePath::parse("joinCodes/probe"), cloud::ValueMap{},
                                 cloud::SnapshotMetadata{fromCache, false});
}

using testing::cloudError;
using testing::Reader;
using testing::Sources;

class ResilientStreamTest : public ::testing::Test {
 protected:
  ScopedVirtualClock clock;
  testing::ScopedRecordingSink reports;
};

TEST_F(ResilientStreamTest, BacksOffInVirtualTimeUpToFiveMinutes) {
  Sources<int> sources;
  Reader<int> reader;
  reader.listen(resilientStream<int>(sources.factory(), "menu items"));
  ASSERT_EQ(sources.made.size(), 1u);

  // The wait doubles from 5 seconds and is capped at 300: after 160 comes 300, not 320.
  const int expectedSeconds[] = {5, 10, 20, 40, 80, 160, 300, 300};
  for (int failure = 0; failure < 8; ++failure) {
    sources.last().addError(cloudError("unavailable"));
    const auto listens = sources.made.size();
    // One millisecond short of the wait nothing may listen again; the last millisecond brings
    // exactly one new listen.
    clock->advance(std::chrono::seconds(expectedSeconds[failure]) - 1ms);
    EXPECT_EQ(sources.made.size(), listens) << "failure " << failure;
    clock->advance(1ms);
    EXPECT_EQ(sources.made.size(), listens + 1) << "failure " << failure;
  }
  EXPECT_EQ(reader.errors.size(), 8u);
  EXPECT_FALSE(reader.done);
  ASSERT_EQ(reports.contexts().size(), 8u);
  EXPECT_EQ(reports.contexts()[0], QStringLiteral("menu items: stream"));
}

TEST_F(ResilientStreamTest, AServerSnapshotOrAMinuteOfHealthStartsTheCountOver) {
  Sources<cloud::DocumentSnapshot> sources;
  Reader<cloud::DocumentSnapshot> reader;
  reader.listen(resilientStream<cloud::DocumentSnapshot>(sources.factory(), "members"));
  sources.last().addError(cloudError("unavailable"));
  clock->advance(5s);
  sources.last().addError(cloudError("unavailable"));
  clock->advance(10s);
  // A cached snapshot keeps the count: the next wait is 20 seconds.
  sources.last().add(snapshot(true));
  sources.last().addError(cloudError("unavailable"));
  // Two failures came before this one, so the waits go 5, 10, 20 seconds; the 3 listens are the
  // first one and two retries.
  clock->advance(19s);
  EXPECT_EQ(sources.made.size(), 3u);
  clock->advance(1s);
  ASSERT_EQ(sources.made.size(), 4u);
  // A server snapshot starts over: 5 seconds.
  sources.last().add(snapshot(false));
  sources.last().addError(cloudError("unavailable"));
  clock->advance(5s);
  ASSERT_EQ(sources.made.size(), 5u);
  // 60 seconds up, only cached snapshots: starts over too.
  sources.last().addError(cloudError("unavailable"));  // count 1 -> next wait 10 s
  clock->advance(10s);
  ASSERT_EQ(sources.made.size(), 6u);
  sources.last().add(snapshot(true));
  clock->advance(60s);
  // Two failures have been counted since the server snapshot, so without the healthy minute this
  // wait would be 20 seconds.
  sources.last().addError(cloudError("unavailable"));
  clock->advance(5s);
  EXPECT_EQ(sources.made.size(), 7u);
  EXPECT_EQ(reader.values.size(), 3u);
}

TEST_F(ResilientStreamTest, APermissionRefusalEndsTheStream) {
  const struct {
    ResilientStreamOptions options;
    std::vector<QString> contexts;
  } cases[] = {
      {{true, RefusalReport::here}, {QStringLiteral("rooms: stream refused")}},
      {{false, RefusalReport::here}, {QStringLiteral("rooms: stream refused")}},
      {{false, RefusalReport::byRecord}, {}},
  };
  for (const auto& c : cases) {
    reports.contexts().clear();
    Sources<int> sources;
    Reader<int> reader;
    reader.listen(resilientStream<int>(sources.factory(), "rooms", c.options));
    sources.last().add(1);
    sources.last().addError(cloudError("permission-denied"));
    EXPECT_EQ(reader.values, std::vector<int>{1});
    // The refusal reaches the reader once in each case, whatever the options; what differs is the
    // report.
    EXPECT_EQ(reader.errors.size(), 1u);
    EXPECT_TRUE(reader.done);
    EXPECT_EQ(clock->pendingTimers(), 0);
    EXPECT_EQ(reports.contexts(), c.contexts);
    // Twice the longest wait of 300 seconds, so a retry still to come would show up here.
    clock->advance(600s);
    EXPECT_EQ(sources.made.size(), 1u);
  }
}

TEST_F(ResilientStreamTest, UnforwardedErrorsReachNoReaderAndTheStreamDeliversAgain) {
  Sources<int> sources;
  Reader<int> reader;
  reader.listen(resilientStream<int>(sources.factory(), "connection status", {.forwardErrors = false}));
  sources.last().addError(cloudError("unavailable"));
  EXPECT_TRUE(reader.errors.empty());
  // Keeping the error from the reader does not keep it from the report.
  EXPECT_EQ(reports.contexts(), std::vector<QString>{QStringLiteral("connection status: stream")});
  clock->advance(5s);
  sources.last().add(7);
  EXPECT_EQ(reader.values, std::vector<int>{7});
  // A source that ends without an error does not end the stream.
  sources.last().close();
  EXPECT_FALSE(reader.done);
}

TEST_F(ResilientStreamTest, CancellingStopsAPendingRetry) {
  Sources<int> sources;
  Reader<int> reader;
  reader.listen(resilientStream<int>(sources.factory(), "printers"));
  sources.last().addError(cloudError("unavailable"));
  EXPECT_EQ(clock->pendingTimers(), 1);
  reader.subscription.cancel();
  // The retry timer has to go with the subscription, or it would listen to a source again with
  // nobody reading.
  EXPECT_EQ(clock->pendingTimers(), 0);
  clock->advance(600s);
  EXPECT_EQ(sources.made.size(), 1u);
  EXPECT_FALSE(sources.last().hasListener());
}

TEST_F(ResilientStreamTest, PauseReachesTheSource) {
  Sources<int> sources;
  Reader<int> reader;
  reader.listen(resilientStream<int>(sources.factory(), "roles"));
  reader.subscription.pause();
  EXPECT_TRUE(sources.last().isPaused());
  // A value added during the pause is held, not dropped, and arrives on resume.
  sources.last().add(1);
  EXPECT_TRUE(reader.values.empty());
  reader.subscription.resume();
  EXPECT_EQ(reader.values, std::vector<int>{1});
}

}  // namespace
}  // namespace quorvel
