/*
 * Follows the state of one piece of loaded data into what a view shows for it: loading, stalled,
 * failed or loaded. The fixture ties a fact to a view model, and tests change the fact or advance
 * a virtual clock, then read the resulting view and texts. The last two tests need no model: one
 * turns provider values into fact states, the other turns a state into a line of text.
 */
#include "shared/widgets/async_data_view.h"

#include "core/errors/exceptions.h"
#include "core/platform/clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace quorvel {
namespace {

class AsyncViews : public ::testing::Test {
 protected:
  // The clock is declared before the model, so virtual time is in place before the model can start
  // its stall timer. A new fact counts as loading, so the fifteen seconds run from here.
  AsyncViews() {
    model.setFact(&fact);
    model.setSource(AsyncDataSource::Cloud);
  }
  ScopedVirtualClock clock;
  AsyncFact fact;
  AsyncDataViewModel model;
};

TEST_F(AsyncViews, LoadingTurnsIntoAStallNoticeAfterFifteenSeconds) {
  EXPECT_EQ(model.view(), AsyncDataViewModel::LoadingView);
  clock->advance(14s);
  EXPECT_EQ(model.view(), AsyncDataViewModel::LoadingView);
  clock->advance(1s);
  EXPECT_EQ(model.view(), AsyncDataViewModel::StalledView);
  EXPECT_EQ(model.stallText(), "This is taking longer than usual. Check your network and try again.");
  // Data that arrives late still wins: the stall notice gives way at once, with no retry needed.
  fact.setKnown(QStringLiteral("tables"));
  EXPECT_EQ(model.view(), AsyncDataViewModel::LoadedView);
}

TEST_F(AsyncViews, TryAgainGivesAnotherFullFifteenSeconds) {
  clock->advance(16s);
  ASSERT_EQ(model.view(), AsyncDataViewModel::StalledView);
  model.retryStalled();
  EXPECT_EQ(model.view(), AsyncDataViewModel::LoadingView);
  // 14.9 s after the retry is 30.9 s after the start, so still loading here means the count began
  // anew; the last 100 ms complete the fifteen seconds.
  clock->advance(14900ms);
  EXPECT_EQ(model.view(), AsyncDataViewModel::LoadingView);
  clock->advance(100ms);
  EXPECT_EQ(model.view(), AsyncDataViewModel::StalledView);
}

TEST_F(AsyncViews, LoadingAgainStartsAFreshStallClock) {
  // Ten seconds loading, ten loaded, then ten loading again. Only the last stretch counts, so 10 s
  // is still short of the limit although loading adds up to 20 s.
  clock->advance(10s);
  fact.setKnown(1);
  clock->advance(10s);
  fact.setLoading();
  clock->advance(10s);
  EXPECT_EQ(model.view(), AsyncDataViewModel::LoadingView);
  // Staying in loading while the fact changes again does not restart it.
  fact.setLoading();
  // This makes 10 + 5 = 15 s since loading began again. Had the repeated loading call restarted
  // the clock, only 5 s would have passed.
  clock->advance(5s);
  EXPECT_EQ(model.view(), AsyncDataViewModel::StalledView);
}

TEST_F(AsyncViews, FailuresShowFriendlyTextsBySource) {
  struct Case {
    int source;
    std::exception_ptr error;
    QString message;
  };
  // A plain error's own text stays hidden behind a sentence chosen by source, while a friendly
  // message is shown unchanged whatever the source.
  const Case cases[] = {
      {AsyncDataSource::Ledger, std::make_exception_ptr(std::runtime_error("disk I/O")), "Couldn't read sales records."},
      {AsyncDataSource::Cloud, std::make_exception_ptr(FriendlyMessageException("This item no longer exists.")),
       "This item no longer exists."},
      {AsyncDataSource::Ledger, std::make_exception_ptr(FriendlyMessageException("Cash in first.")), "Cash in first."},
  };
  for (const Case& c : cases) {
    model.setSource(c.source);
    fact.setFailed(c.error);
    EXPECT_EQ(model.view(), AsyncDataViewModel::FailedView);
    EXPECT_EQ(model.failureMessage(), c.message);
  }
  EXPECT_EQ(asyncSourceIcon(AsyncDataSource::Ledger), "storage");
  EXPECT_EQ(asyncStallText(AsyncDataSource::Ledger), "This is taking longer than usual. Try again, or restart the app.");
}

TEST(AsyncFacts, FollowTheContainersAsyncValues) {
  AsyncFact fact;
  auto text = [](const QString& value) { return QVariant(value); };
  const auto loaded = AsyncValue<QString>::data(QStringLiteral("Patio"));
  struct Case {
    const char* name;
    AsyncValue<QString> value;
    AsyncFact::State state;
  };
  // Both middle cases are loading with an earlier value attached. The flag passed to
  // copyWithPrevious decides: with true the old data stays on view, without it the fact goes back
  // to loading.
  const Case cases[] = {
      {"data", loaded, AsyncFact::Known},
      {"refresh on request keeps the loaded view", AsyncValue<QString>::loading().copyWithPrevious(loaded, true),
       AsyncFact::Known},
      {"recomputed after a dependency changed", AsyncValue<QString>::loading().copyWithPrevious(loaded),
       AsyncFact::Loading},
      {"failed", AsyncValue<QString>::error(std::make_exception_ptr(std::runtime_error("x"))), AsyncFact::Failed},
      {"loading", AsyncValue<QString>::loading(), AsyncFact::Loading},
  };
  for (const Case& c : cases) {
    showAsyncValue(fact, c.value, text);
    EXPECT_EQ(fact.state(), c.state) << c.name;
  }
  // The loop ended on plain loading, so the loaded value is shown again before reading what the
  // text function put into the fact.
  showAsyncValue(fact, loaded, text);
  EXPECT_EQ(fact.value().toString(), "Patio");
}

TEST(AsyncText, EmptyWhileLoadingAndNamesTheThingWhenFailed) {
  // The old text is passed in on purpose: while loading it must not be shown, as it may no longer
  // hold.
  EXPECT_EQ(asyncText(AsyncFact::Loading, "old", "the price"), "");
  EXPECT_EQ(asyncText(AsyncFact::Failed, "", "the price"), "Couldn't load the price");
  EXPECT_EQ(asyncText(AsyncFact::Known, "£4.50", "the price"), "£4.50");
}

}  // namespace
}  // namespace quorvel
