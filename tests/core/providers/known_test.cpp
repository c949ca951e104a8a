/*
 * Checks the rules that reduce a provider's asynchronous value to known, failed or still loading,
 * and the waits built on them. The first tests apply the classifying, requiring, deriving and
 * combining functions to values made by hand. The later ones run real providers in a container,
 * where one provider awaits another's fact and Waiting records how each wait ended. Nothing there
 * moves until the event loop runs, so settleKnown stands between a change and the checks on it.
 */
#include "core/providers/known.h"

#include "core/providers/providers.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

using Value = AsyncValue<int>;

// The fixed stack text "test" lets a later check see that an error was passed on with its stack.
CaughtError failure(const std::string& message) { return CaughtError::of(std::runtime_error(message), "test"); }

// The states a provider's value passes through, built the way the container builds them.
Value loadingKeepingValue() { return Value::loading().copyWithPrevious(Value::data(7)); }
Value loadingKeepingError() { return Value::loading().copyWithPrevious(Value::error(failure("old"))); }
// The extra true marks a refresh on request. It decides the outcome: with it the kept 7 still
// counts as known, without it the same 7 counts as loading.
Value refreshingData() { return Value::loading().copyWithPrevious(Value::data(7), true); }
Value refreshingError() { return Value::loading().copyWithPrevious(Value::error(failure("old")), true); }
Value errorKeepingValue() { return Value::error(failure("stream broke")).copyWithPrevious(Value::data(7)); }

// The text for a missing throw equals none of the expected messages, so an action that returns
// normally fails its comparison.
std::string messageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no throw)";
}

// Stream events, finished tasks and rebuilds are delivered by the event loop, and one delivery may
// queue the next, hence several passes.
void settleKnown() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Its number carries no meaning; setting a new one rebuilds the providers that watch it.
class KnownSource : public Notifier<int> {
 public:
  int build(Ref&) override { return 0; }
  void set(int value) { setState(value); }
};

}  // namespace

TEST(KnownFacts, ClassifiesEveryStateAndRequireKnownFollows) {
  struct Case {
    const char* name;
    Value value;
    FactState state;
    std::string required;  // the value as text, or the thrown message
    bool rereading;
  };
  // A kept value outranks a later error, so a broken stream still counts as known with its last 7.
  // A kept error doesn't outrank loading: while it is being read again, the fact is loading.
  const std::vector<Case> cases = {
      {"first load", Value::loading(), FactState::loading, "Still loading. Try again.", true},
      {"data", Value::data(7), FactState::known, "7", false},
      {"error", Value::error(failure("offline")), FactState::failed, "offline", false},
      {"refresh on request keeps data", refreshingData(), FactState::known, "7", true},
      {"rebuild after a change keeps the value", loadingKeepingValue(), FactState::loading,
       "Still loading. Try again.", true},
      {"error that kept the last value", errorKeepingValue(), FactState::known, "7", false},
      {"error being refreshed", refreshingError(), FactState::loading, "Still loading. Try again.", true},
      {"rebuild after an error keeps the error", loadingKeepingError(), FactState::loading,
       "Still loading. Try again.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(factState(c.value), c.state);
    EXPECT_EQ(knownFact(c.value).isKnown(), c.state == FactState::known);
    EXPECT_EQ(knownFact(c.value).isFailed(), c.state == FactState::failed);
    EXPECT_EQ(knownFact(c.value).isStillLoading(), c.state == FactState::loading);
    EXPECT_EQ(isRereading(c.value), c.rereading);
    // Throwing the returned number as text lets one comparison cover both endings: "7" for a known
    // value, or the message of whatever requireKnown threw.
    EXPECT_EQ(messageOf([&] { throw std::runtime_error(std::to_string(requireKnown(c.value))); }), c.required);
  }
}

TEST(KnownFacts, RequireKnownThrowsTheHeldErrorItselfAndLoadingAsAFriendlyMessage) {
  struct Odd : std::exception {
    const char* what() const noexcept override { return "odd"; }
  };
  const auto error = Value::error(CaughtError::of(Odd()));
  // The type must survive, not just the message, so that callers can still catch the original
  // exception by its class.
  EXPECT_THROW(requireKnown(error), Odd);
  EXPECT_THROW(requireKnown(Value::loading()), FriendlyMessageException);
}

TEST(KnownFacts, DeriveKnownPassesFailuresAndLoadingAndCatchesWhatDeriveThrows) {
  auto twice = [](const int& v) { return v * 2; };
  EXPECT_EQ(deriveKnown(Value::data(4), twice), Value::data(8));
  // The value kept beside the error is used, 7 doubled to 14, and the result is plain data without
  // the error.
  EXPECT_EQ(deriveKnown(errorKeepingValue(), twice), Value::data(14));
  const auto failed = Value::error(failure("offline"));
  const auto derivedFailure = deriveKnown(failed, twice);
  // Compares the exception pointers, so the derived failure must hold the very same exception, not
  // a copy of its message.
  EXPECT_EQ(derivedFailure.error().error, failed.error().error);
  EXPECT_EQ(derivedFailure.error().stack, "test");
  const auto derivedLoading = deriveKnown(loadingKeepingValue(), twice);
  EXPECT_EQ(derivedLoading.kind(), AsyncKind::loading);
  EXPECT_FALSE(derivedLoading.hasValue());  // a plain loading kind keeps nothing
  // The result type differs from the input's, and the exception must end up inside the returned
  // value instead of leaving deriveKnown.
  const auto thrown = deriveKnown(Value::data(1), [](const int&) -> std::string {
    throw FriendlyMessageException("Restaurant settings are missing. Ask the owner.");
  });
  EXPECT_EQ(thrown.kind(), AsyncKind::error);
  EXPECT_EQ(thrown.error().message(), "Restaurant settings are missing. Ask the owner.");
}

TEST(KnownFacts, BothKnownLetsAFailureWinInEitherPosition) {
  const auto first = Value::error(failure("first"));
  const auto second = Value::error(failure("second"));
  struct Case {
    const char* name;
    Value a;
    Value b;
    FactState state;
    std::string error;
  };
  // Failure comes before loading, and loading before known. With two failures the first argument's
  // error is the one reported.
  for (const auto& c : std::vector<Case>{
           {"loading, failed", Value::loading(), second, FactState::failed, "second"},
           {"failed, loading", first, Value::loading(), FactState::failed, "first"},
           {"failed, failed", first, second, FactState::failed, "first"},
           {"known, loading", Value::data(1), Value::loading(), FactState::loading, ""},
           {"reloading, known", loadingKeepingValue(), Value::data(1), FactState::loading, ""},
           {"known, known", Value::data(1), Value::data(2), FactState::known, ""},
       }) {
    SCOPED_TRACE(c.name);
    const auto both = bothKnown(c.a, c.b);
    EXPECT_EQ(factState(both), c.state);
    if (c.state == FactState::failed) {
      EXPECT_EQ(both.error().message(), c.error);
    } else if (c.state == FactState::loading) {
      // The reloading case still holds a 7 on one side, which must not leak into the combined
      // value.
      EXPECT_FALSE(both.hasValue() || both.hasError());
    } else {
      EXPECT_EQ(both.value(), std::make_pair(1, 2));
    }
  }
}

TEST(KnownFacts, ExceptionTextsAreExact) {
  EXPECT_STREQ(ConnectionNeverKnownException().what(),
               "ConnectionNeverKnownException: the connection fact ended before it answered");
  EXPECT_STREQ(FactNoLongerAwaitedException().what(),
               "FactNoLongerAwaitedException: the provider awaiting the fact was rebuilt or disposed before it "
               "answered");
}

namespace {

// A provider that waits for another one's known value and reports how the wait ended.
struct Waiting {
  std::vector<std::string> outcomes;
  // Wraps a wait and notes its ending as text. The exception is thrown again after it is noted, so
  // the provider that returned this task ends in error as well. The Waiting object must outlive
  // the task, which holds only a pointer to it.
  static QCoro::Task<int> record(QCoro::Task<int> wait, Waiting* self) {
    try {
      const int value = co_await wait;
      self->outcomes.push_back("value " + std::to_string(value));
      co_return value;
    } catch (const std::exception& e) {
      self->outcomes.push_back(e.what());
      throw;
    }
  }
};

}  // namespace

TEST(AwaitKnown, TakesAKnownValueAtOnceAndAFailureAfterLoading) {
  StreamController<int> feed;
  StreamProvider<int> fact{"fact", [&](Ref) { return feed.stream(); }};
  // Needs no outside event to finish, so a wait on it can end without the feed.
  FutureProvider<int> already{"already", [](Ref) -> QCoro::Task<int> { co_return 3; }};
  Waiting waiting;
  FutureProvider<int> onAlready{"onAlready", [&](Ref ref) { return Waiting::record(awaitKnown(ref, already), &waiting); }};
  FutureProvider<int> onFact{"onFact", [&](Ref ref) { return Waiting::record(awaitKnown(ref, fact), &waiting); }};
  ProviderContainer container;
  // Listening is what builds the provider and keeps it alive; the subscription is held in a
  // variable so that it lasts for the whole test.
  auto first = container.listen(onAlready, [](const AsyncValue<int>&) {});
  settleKnown();
  EXPECT_EQ(waiting.outcomes, std::vector<std::string>{"value 3"});

  auto second = container.listen(onFact, [](const AsyncValue<int>&) {});
  settleKnown();
  EXPECT_EQ(waiting.outcomes.size(), 1u);  // still waiting: no time-out
  feed.addError(failure("permission-denied"));
  settleKnown();
  EXPECT_EQ(waiting.outcomes.back(), "permission-denied");
  // The error reaches the waiting provider's own state only because record throws it again.
  EXPECT_EQ(container.read(onFact).error().message(), "permission-denied");
}

TEST(AwaitAnswered, FailsWhenTheWaitingProviderIsRebuiltFirstAndNotAfterItsAnswer) {
  StreamController<int> feed = StreamController<int>::broadcast();
  StreamProvider<int> fact{"fact", [&](Ref) { return feed.stream(); }};
  NotifierProvider<KnownSource> trigger{"trigger"};
  Waiting waiting;
  FutureProvider<int> waiter{"waiter", [&](Ref ref) {
                               // Watching the trigger ties the waiter to it: each new number drops
                               // the current build, and its wait, and starts another.
                               ref.watch(trigger);
                               return Waiting::record(awaitKnown(ref, fact), &waiting);
                             }};
  ProviderContainer container;
  auto subscription = container.listen(waiter, [](const AsyncValue<int>&) {});
  // The feed has sent nothing so far, so the first wait can't end with a value; the rebuild has to
  // end it with an exception, or its coroutine would stay suspended.
  container.read(trigger.notifier())->set(1);  // rebuilt before the fact answered
  settleKnown();
  ASSERT_EQ(waiting.outcomes.size(), 1u);
  EXPECT_EQ(waiting.outcomes[0], FactNoLongerAwaitedException().what());

  // Only the wait of the current build is still open, so this adds one outcome and the abandoned
  // wait adds none.
  feed.add(5);  // the second build's wait answers
  settleKnown();
  EXPECT_EQ(waiting.outcomes.back(), "value 5");
  EXPECT_EQ(container.read(waiter).value(), 5);
  container.read(trigger.notifier())->set(2);  // rebuilt after its answer: a fresh wait, no failure
  settleKnown();
  EXPECT_EQ(waiting.outcomes.back(), "value 5");
  // One failure from the first build and a value from each of the next two. The third build finds
  // the 5 already known, and a late failure of the answered wait would make it four.
  EXPECT_EQ(waiting.outcomes.size(), 3u);
}
