/*
 * Drives SharedLatestStream by hand: Sources plays the upstream and shows how often it was opened,
 * while Reader records what a listener receives. One test follows a shared stream from before its
 * first listener until after dispose, the other a source that failed and closed. Expectations
 * stand directly after the calls that cause them, so events have to arrive synchronously.
 */
#include "core/data/firestore/shared_latest_stream.h"
#include "core/errors/error_types.h"
#include "stream_test_helpers.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::Reader;
using testing::Sources;
using testing::cloudError;

TEST(SharedLatestStream, NewReadersGetTheLatestValueFromOneUpstream) {
  Sources<int> sources;
  auto shared = SharedLatestStream<int>::create(sources.factory());
  EXPECT_TRUE(sources.made.empty());
  Reader<int> first;
  first.listen(shared->stream());
  ASSERT_EQ(sources.made.size(), 1u);
  sources.last().add(1);
  sources.last().add(2);
  Reader<int> second;
  second.listen(shared->stream());
  // The reader joined after 1 and 2 were sent, so it starts with 2 alone, delivered during listen
  // itself.
  EXPECT_EQ(second.values, std::vector<int>{2});
  EXPECT_EQ(sources.made.size(), 1u);
  sources.last().add(3);
  EXPECT_EQ(first.values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(second.values, (std::vector<int>{2, 3}));

  // The upstream outlives its readers; resubscribe replaces it and keeps the latest value.
  first.subscription.cancel();
  second.subscription.cancel();
  EXPECT_TRUE(sources.last().hasListener());
  shared->resubscribe();
  EXPECT_EQ(sources.made.size(), 2u);
  Reader<int> third;
  third.listen(shared->stream());
  // The 3 was sent by the replaced source; the new one has sent nothing yet.
  EXPECT_EQ(third.values, std::vector<int>{3});
  sources.last().addError(cloudError("unavailable"));
  EXPECT_EQ(third.errors.size(), 1u);

  shared->dispose();
  EXPECT_TRUE(third.done);
  EXPECT_FALSE(sources.last().hasListener());
  Reader<int> late;
  late.listen(shared->stream());
  // After dispose a listener is ended at once, without a replay of 3.
  EXPECT_TRUE(late.done);
  EXPECT_TRUE(late.values.empty());
}

TEST(SharedLatestStream, ResubscribeOpensASourceThatEnded) {
  Sources<int> sources;
  auto shared = SharedLatestStream<int>::create(sources.factory());
  shared->resubscribe();  // never listened to: nothing to open again
  EXPECT_TRUE(sources.made.empty());
  Reader<int> reader;
  reader.listen(shared->stream());
  sources.last().add(1);
  sources.last().addError(cloudError("permission-denied"));
  sources.last().close();
  shared->resubscribe();
  ASSERT_EQ(sources.made.size(), 2u);
  sources.last().add(2);
  // The same subscription receives 2, so neither the error nor the close of the first source ended
  // it.
  EXPECT_EQ(reader.values, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace quorvel
