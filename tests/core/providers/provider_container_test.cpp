/*
 * Exercises provider containers from the outside: tests declare providers as locals, read or
 * listen to them through a container, change a Source by hand, and check values, build counts and
 * disposal order. Recorders such as counters and vectors are captured by reference and declared
 * ahead of the container, so they outlive the builds and callbacks that write to them. A changed
 * state reaches listeners inside the set call itself, whereas auto-disposal and the outcomes of
 * futures wait for the event loop, which is why those tests call settle before checking.
 */
#include "core/providers/providers.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

// Lets posted work (auto-dispose checks) run.
void settle() { QCoreApplication::processEvents(); }

// Wraps the bare exception in a CaughtError with an empty second field, so that the text comes
// from the same message() the providers' own errors use.
std::string messageOf(const std::exception_ptr& error) { return CaughtError{error, {}}.message(); }

// A source of values that tests change by hand, as a feature's notifier would.
class Source : public Notifier<int> {
 public:
  // The starting state 1 underlies the expected values in the tests: odd parity, 2 and 3 for
  // doubled and tripled, and a first notification of 1.
  int build(Ref&) override { return 1; }
  void set(int value) { setState(value); }
};

}  // namespace

TEST(ProviderContainer, CreatesLazilyAndSharesOneInstance) {
  int builds = 0;
  Provider<std::shared_ptr<int>> shared{"shared", [&](Ref&) {
                                          ++builds;
                                          return std::make_shared<int>(7);
                                        }};
  ProviderContainer container;
  // Asking whether an entry exists must not create it, so the count is still 0 on the next line.
  EXPECT_FALSE(container.exists(shared));
  EXPECT_EQ(builds, 0);
  auto first = container.read(shared);
  auto second = container.read(shared);
  EXPECT_TRUE(container.exists(shared));
  // Compares addresses rather than the number 7, because two separate builds would hold equal
  // values too.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(builds, 1);
}

TEST(ProviderContainer, WatchRebuildsDependentsOnlyWhenTheValueChanges) {
  NotifierProvider<Source> source{"source"};
  int parityBuilds = 0;
  Provider<bool> isOdd{"isOdd", [&](Ref& ref) {
                         ++parityBuilds;
                         return ref.watch(source) % 2 == 1;
                       }};
  int labelBuilds = 0;
  Provider<std::string> label{"label", [&](Ref& ref) {
                                ++labelBuilds;
                                return std::string(ref.watch(isOdd) ? "odd" : "even");
                              }};
  ProviderContainer container;
  std::vector<std::string> seen;
  // Listening builds the chain at once but does not report the value it finds: "odd" never gets
  // into seen, whose single entry at the end is "even".
  auto subscription = container.listen(label, [&](const std::string& next) { seen.push_back(next); });
  EXPECT_EQ(container.read(label), "odd");

  container.read(source.notifier())->set(3);  // parity unchanged: label is not rebuilt
  // One build for 1 and one for 3. Both give true, so the change stops at isOdd.
  EXPECT_EQ(parityBuilds, 2);
  EXPECT_EQ(labelBuilds, 1);
  // 4 % 2 is 0, so isOdd turns from true to false, label is built a second time and the listener
  // hears "even".
  container.read(source.notifier())->set(4);
  EXPECT_EQ(labelBuilds, 2);
  EXPECT_EQ(seen, std::vector<std::string>{"even"});
}

// The diamond case: source feeds doubled and tripled, and both feed sum. A rebuild started after
// just one of them had changed would show up in sums as a mixed pair such as {20, 3}.
TEST(ProviderContainer, AProviderWatchingTwoChangedOnesRebuildsOnceAndSeesBoth) {
  NotifierProvider<Source> source{"source"};
  Provider<int> doubled{"doubled", [&](Ref& ref) { return ref.watch(source) * 2; }};
  Provider<int> tripled{"tripled", [&](Ref& ref) { return ref.watch(source) * 3; }};
  std::vector<std::pair<int, int>> sums;
  Provider<int> sum{"sum", [&](Ref& ref) {
                      const int a = ref.watch(doubled), b = ref.watch(tripled);
                      sums.emplace_back(a, b);
                      return a + b;
                    }};
  ProviderContainer container;
  // The empty listener keeps sum in use, so the set below rebuilds it without a read; sums is
  // checked before the container is read again.
  auto subscription = container.listen(sum, [](const int&) {});
  container.read(source.notifier())->set(10);
  EXPECT_EQ(sums, (std::vector<std::pair<int, int>>{{2, 3}, {20, 30}}));
  EXPECT_EQ(container.read(sum), 50);
}

TEST(ProviderContainer, ListenGivesPreviousAndNextAndFiresImmediatelyOnRequest) {
  NotifierProvider<Source> source{"source"};
  ProviderContainer container;
  std::vector<std::pair<int, int>> calls;  // previous (-1 for none), next
  // The previous value arrives as a pointer that is null on the immediate first call. Writing -1
  // for it is unambiguous because no state in this test is negative.
  auto record = [&](const int* previous, const int& next) { calls.emplace_back(previous ? *previous : -1, next); };
  // The last argument asks for a call straight away with the current state, recorded as {-1, 1}.
  auto immediate = container.listen(source, record, true);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{-1, 1}}));
  container.read(source.notifier())->set(2);
  container.read(source.notifier())->set(2);  // same value: nobody is told
  // Closing ends the notifications at once, so the 5 set next leaves no third pair in calls.
  immediate.close();
  container.read(source.notifier())->set(5);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{-1, 1}, {1, 2}}));
}

TEST(ProviderContainer, RefListenEndsWithTheBuildThatMadeIt) {
  NotifierProvider<Source> source{"source"};
  NotifierProvider<Source> trigger{"trigger"};
  std::vector<int> heard;
  Provider<int> listener{"listener", [&](Ref& ref) {
                           // Runs again on each build of listener. If the subscription of the
                           // earlier build stayed open after the trigger, the 3 would be heard
                           // twice and heard would be {2, 3, 3}.
                           ref.listen(source, [&](const int& next) { heard.push_back(next); });
                           return ref.watch(trigger);
                         }};
  ProviderContainer container;
  // Keeps listener in use, so that the change of trigger rebuilds it although nothing reads it
  // afterwards.
  auto keep = container.listen(listener, [](const int&) {});
  container.read(source.notifier())->set(2);
  container.read(trigger.notifier())->set(9);  // rebuild: the old listen closes, a new one opens
  container.read(source.notifier())->set(3);
  EXPECT_EQ(heard, (std::vector<int>{2, 3}));
}

TEST(ProviderContainer, AutoDisposeGoesWhenNothingUsesItAndKeepAliveHoldsIt) {
  // One row per way of living: disposed tells whether the entry must be gone once its last
  // listener has closed and the event loop has run.
  struct Case {
    const char* name;
    bool autoDispose;
    bool keepAlive;
    bool disposed;
  };
  for (const auto& c : {Case{"kept for the container's life", false, false, false},
                        Case{"auto-dispose", true, false, true},
                        Case{"auto-dispose with a keep-alive link", true, true, false}}) {
    SCOPED_TRACE(c.name);
    int disposals = 0;
    // Lives outside the build so that the test can close the link later, and is declared before
    // the provider whose build assigns it.
    KeepAliveLink link;
    Provider<int> value{"value",
                        [&](Ref& ref) {
                          ref.onDispose([&] { ++disposals; });
                          if (c.keepAlive) link = ref.keepAlive();
                          return 1;
                        },
                        {.autoDispose = c.autoDispose}};
    ProviderContainer container;
    {
      auto subscription = container.listen(value, [](const int&) {});
      // Lets a disposal check run while the subscription is open; even the auto-dispose entry has
      // to survive it.
      settle();
      EXPECT_TRUE(container.exists(value));
    }
    // The subscription ended with its scope, but the entry goes when the posted check runs, not at
    // the moment of closing.
    settle();
    EXPECT_EQ(container.exists(value), !c.disposed);
    EXPECT_EQ(disposals, c.disposed ? 1 : 0);
    if (c.keepAlive) {
      // The link was the last thing holding the entry, so closing it has to lead to the same
      // posted disposal as losing the last listener.
      link.close();
      settle();
      EXPECT_FALSE(container.exists(value));
    }
  }
}

TEST(ProviderContainer, AnAutoDisposeDependencySurvivesItsWatchersRebuildButNotItsDisposal) {
  int leafBuilds = 0;
  Provider<int> leaf{"leaf",
                     [&](Ref&) {
                       ++leafBuilds;
                       return 4;
                     },
                     {.autoDispose = true}};
  NotifierProvider<Source> trigger{"trigger"};
  Provider<int> top{"top", [&](Ref& ref) { return ref.watch(leaf) + ref.watch(trigger); }, {.autoDispose = true}};
  ProviderContainer container;
  {
    auto subscription = container.listen(top, [](const int&) {});
    // Rebuilds top as 4 + 2 = 6. leaf is used by top alone, so it must not be dropped between the
    // old build's watch and the new one; a leafBuilds of 2 would mean that it was.
    container.read(trigger.notifier())->set(2);
    settle();
    EXPECT_EQ(leafBuilds, 1);
    EXPECT_EQ(container.read(top), 6);
  }
  // One settle has to take both entries: disposing top is what leaves leaf without a user.
  settle();
  EXPECT_FALSE(container.exists(top));
  EXPECT_FALSE(container.exists(leaf));
}

TEST(ProviderContainer, AFailedProviderThrowsProviderExceptionAndIsNotRetriedUntilInvalidated) {
  int attempts = 0;
  Provider<int> flaky{"flaky", [&](Ref&) -> int {
                        if (++attempts == 1) throw std::runtime_error("disk gone");
                        return 8;
                      }};
  Provider<int> dependent{"dependent", [&](Ref& ref) { return ref.watch(flaky) + 1; }};
  ProviderContainer container;
  // The second read must throw the stored failure again instead of running the build, which is why
  // attempts is still 1 after the loop.
  for (int read = 0; read < 2; ++read) {
    try {
      container.read(dependent);
      FAIL() << "expected a ProviderException";
    } catch (const ProviderException& e) {
      // The original error, not a wrapper of a wrapper, however long the chain of watchers.
      EXPECT_EQ(messageOf(e.inner()), "disk gone");
      EXPECT_EQ(std::string(e.what()), "disk gone");
    }
  }
  EXPECT_EQ(attempts, 1);
  // Invalidating the failed dependency also clears the failure kept by its watcher: dependent is
  // built anew as 8 + 1 = 9 without being invalidated itself.
  container.invalidate(flaky);
  EXPECT_EQ(container.read(dependent), 9);
  EXPECT_EQ(attempts, 2);
}

TEST(ProviderContainer, ListenersHearAFailureThroughOnError) {
  NotifierProvider<Source> source{"source"};
  Provider<int> checked{"checked", [&](Ref& ref) -> int {
                          if (ref.watch(source) < 0) throw std::invalid_argument("negative");
                          return ref.watch(source);
                        }};
  ProviderContainer container;
  std::vector<std::string> errors;
  // The third argument, false, declines the immediate call; the fourth receives errors in place of
  // values.
  auto subscription = container.listen(
      checked, [](const int&) {}, false, [&](const CaughtError& error) { errors.push_back(error.message()); });
  // The build throws inside this call, yet the exception goes to the error listener and not out of
  // set, where it would fail the test.
  container.read(source.notifier())->set(-1);
  EXPECT_EQ(errors, std::vector<std::string>{"negative"});
}

TEST(ProviderContainer, DisposingTheContainerDisposesWatchersFirstAndRefusesLaterReads) {
  std::vector<std::string> order;
  Provider<int> base{"base", [&](Ref& ref) {
                       ref.onDispose([&] { order.push_back("base"); });
                       return 1;
                     }};
  Provider<int> middle{"middle", [&](Ref& ref) {
                         ref.onDispose([&] { order.push_back("middle"); });
                         // Watching base makes middle depend on it, and top depends on middle in
                         // turn, so disposal has to run from top down to base.
                         return ref.watch(base);
                       }};
  Provider<int> top{"top", [&](Ref& ref) {
                      ref.onDispose([&] { order.push_back("top"); });
                      return ref.watch(middle);
                    }};
  auto container = std::make_unique<ProviderContainer>();
  container->read(base);  // created first, so creation order would dispose it first
  container->read(top);
  container->dispose();
  EXPECT_EQ(order, (std::vector<std::string>{"top", "middle", "base"}));
  // After dispose the container object still exists, so the call itself is valid and must be
  // refused with StateError.
  EXPECT_THROW(container->read(top), StateError);
}

TEST(ProviderContainer, AProviderThatWatchesItselfFails) {
  // Filled in after loop is declared so that its body can name loop. It must be assigned before
  // the read, since calling an empty std::function throws std::bad_function_call.
  std::function<int(Ref&)> build;
  Provider<int> loop{"loop", [&](Ref& ref) { return build(ref); }};
  build = [&](Ref& ref) { return ref.watch(loop); };
  ProviderContainer container;
  EXPECT_THROW(container.read(loop), ProviderException);
}

namespace {

// Futures that the test finishes by hand: each call waits for its own outcome.
struct PendingCalls {
  // One completer per build of the provider, in call order: front() belongs to the first build and
  // back() to the latest.
  std::vector<Completer<int>> calls;
  QCoro::Task<int> next() {
    calls.emplace_back();
    return calls.back().future();
  }
  // Finishes the latest call, so a build must have called next() before; back() on an empty vector
  // is undefined. The settle delivers the outcome through the event loop before the test goes on.
  void answer(int value) {
    calls.back().complete(value);
    settle();
  }
  void fail(const std::string& message) {
    // Wraps the text in a runtime_error, so that the error's message() gives the same text back to
    // the test.
    calls.back().completeError(CaughtError::of(std::runtime_error(message)));
    settle();
  }
};

}  // namespace

TEST(FutureProvider, LoadsThenHoldsDataOrTheOriginalError) {
  PendingCalls goodCalls, badCalls;
  FutureProvider<int> good{"good", [&](Ref) { return goodCalls.next(); }};
  FutureProvider<int> bad{"bad", [&](Ref) { return badCalls.next(); }};
  ProviderContainer container;
  // This first read also starts the build, and with it the call that goodCalls.answer finishes
  // below.
  EXPECT_EQ(container.read(good).kind(), AsyncKind::loading);
  EXPECT_EQ(container.read(bad).kind(), AsyncKind::loading);
  goodCalls.answer(5);
  badCalls.fail("offline");
  auto goodValue = container.read(good);
  ASSERT_EQ(goodValue.kind(), AsyncKind::data);
  EXPECT_EQ(goodValue.value(), 5);
  auto badValue = container.read(bad);
  ASSERT_EQ(badValue.kind(), AsyncKind::error);
  EXPECT_EQ(badValue.error().message(), "offline");
  // This provider failed before it ever had data, so there is no earlier value to keep alongside
  // the error.
  EXPECT_FALSE(badValue.hasValue());
  EXPECT_EQ(badCalls.calls.size(), 1u);  // not retried by itself
}

TEST(FutureProvider, RebuildKeepsTheLastOutcomeWhileLoadingAndRefreshKeepsItsKind) {
  NotifierProvider<Source> source{"source"};
  PendingCalls calls;
  FutureProvider<int> slow{"slow", [&](Ref ref) {
                             // The result is ignored; the watch is there so that a change of
                             // source starts a new call.
                             ref.watch(source);
                             return calls.next();
                           }};
  ProviderContainer container;
  auto subscription = container.listen(slow, [](const AsyncValue<int>&) {});
  // Listening already ran the build, so there is a pending call to answer here.
  calls.answer(10);
  ASSERT_EQ(container.read(slow).value(), 10);

  container.read(source.notifier())->set(2);  // a dependency changed: loading, last value kept
  auto reloading = container.read(slow);
  EXPECT_EQ(reloading.kind(), AsyncKind::loading);
  EXPECT_TRUE(reloading.isReloading());
  EXPECT_EQ(reloading.value(), 10);
  calls.fail("offline");  // the error keeps the last value too
  auto failed = container.read(slow);
  EXPECT_EQ(failed.kind(), AsyncKind::error);
  EXPECT_EQ(failed.value(), 10);

  container.invalidate(slow);  // a refresh on request: still the error kind, with the loading flag
  // Unlike the change of source above, which showed the loading kind, invalidating leaves the
  // error kind in place and just raises the loading flag. That difference is what isReloading
  // tells apart.
  auto refreshing = container.read(slow);
  EXPECT_EQ(refreshing.kind(), AsyncKind::error);
  EXPECT_TRUE(refreshing.isLoading());
  EXPECT_FALSE(refreshing.isReloading());
  calls.answer(20);
  EXPECT_EQ(container.read(slow), AsyncValue<int>::data(20));
}

TEST(FutureProvider, AnOutcomeForAnOldBuildOrADisposedEntryIsDropped) {
  NotifierProvider<Source> source{"source"};
  PendingCalls calls;
  FutureProvider<int> slow{"slow", [&](Ref ref) {
                             ref.watch(source);
                             return calls.next();
                           },
                           {.autoDispose = true}};
  auto container = std::make_unique<ProviderContainer>();
  auto subscription = container->listen(slow, [](const AsyncValue<int>&) {});
  // Starts a second call while the first is unanswered, so calls now holds two completers.
  container->read(source.notifier())->set(2);
  // Completed directly because answer would finish the latest call. The 1 must be dropped: the
  // entry is still loading until the second call gives 2.
  calls.calls.front().complete(1);  // the first build's answer comes late
  settle();
  EXPECT_EQ(container->read(slow).kind(), AsyncKind::loading);
  calls.answer(2);
  EXPECT_EQ(container->read(slow).value(), 2);
  container->read(source.notifier())->set(3);
  // The container is destroyed right after this close with no settle between, so the third call is
  // still pending when its entry goes.
  subscription.close();
  container.reset();
  calls.answer(3);  // nothing left to tell; the sanitizers watch for use of the dead entry
}

TEST(StreamProvider, FollowsTheStreamAndKeepsTheLastValueOnError) {
  StreamController<int> controller;
  StreamProvider<int> live{"live", [&](Ref) { return controller.stream(); }};
  ProviderContainer container;
  std::vector<AsyncKind> kinds;
  auto subscription = container.listen(live, [&](const AsyncValue<int>& next) { kinds.push_back(next.kind()); });
  EXPECT_EQ(container.read(live).kind(), AsyncKind::loading);
  // Events pass through to the provider during add, so this test reads the results without
  // settling.
  controller.add(1);
  controller.addError(CaughtError::of(std::runtime_error("refused")));
  auto failed = container.read(live);
  EXPECT_EQ(failed.kind(), AsyncKind::error);
  EXPECT_EQ(failed.value(), 1);
  controller.add(2);
  controller.close();
  EXPECT_EQ(container.read(live).value(), 2);
  // The initial loading state is not reported to the listener, and closing the stream adds no
  // notification either, which leaves one entry for each of the three events.
  EXPECT_EQ(kinds, (std::vector<AsyncKind>{AsyncKind::data, AsyncKind::error, AsyncKind::data}));
}

TEST(StreamProvider, DisposalCancelsTheSubscriptionAndAStreamThatEndsAtOnceStaysLoading) {
  bool cancelled = false;
  // The callback fires when the stream loses its subscription, which shows the test that disposing
  // the entry let go of the stream.
  StreamController<int> controller({.onCancel = [&] { cancelled = true; }});
  StreamProvider<int> live{"live", [&](Ref) { return controller.stream(); }, {.autoDispose = true}};
  StreamProvider<int> nothing{"nothing", [](Ref) { return Stream<int>::empty(); }};
  ProviderContainer container;
  // A stream that ends without an event gives neither data nor an error, so its provider has
  // nothing to move on to.
  EXPECT_EQ(container.read(nothing).kind(), AsyncKind::loading);
  {
    auto subscription = container.listen(live, [](const AsyncValue<int>&) {});
  }
  settle();
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(container.exists(live));
}

namespace {

struct Ledger {
  std::string businessId;
  bool training;
};

// A counter whose start is set at construction, so an overriding factory can be told from the
// default: the states begin at 100 and 0.
class Tally : public Notifier<int> {
 public:
  explicit Tally(int start = 0) : start_(start) {}
  int build(Ref&) override { return start_; }
  void add(int n) { setState(state() + n); }

 private:
  int start_;
};

}  // namespace

TEST(ProviderFamily, EqualArgumentsShareAnEntryAndEachMemberLivesAlone) {
  int builds = 0;
  ProviderFamily<Provider<std::shared_ptr<Ledger>>, std::pair<std::string, bool>> ledger{
      "ledger", [&](Ref&, const std::pair<std::string, bool>& key) {
        ++builds;
        return std::make_shared<Ledger>(Ledger{key.first, key.second});
      }};
  ProviderContainer container;
  auto real = container.read(ledger({"b1", false}));
  // The family call is made anew with an equal key; sharing rests on the arguments being equal,
  // not on using the same provider object.
  EXPECT_EQ(container.read(ledger({"b1", false})).get(), real.get());
  auto training = container.read(ledger({"b1", true}));
  EXPECT_NE(training.get(), real.get());
  EXPECT_TRUE(training->training);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(ledger({"b1", true}).name(), "ledger(b1, true)");

  container.invalidate(ledger);  // every member
  // real and training still own the old ledgers, so a new one cannot be given the same address and
  // the pointer comparison is reliable.
  EXPECT_NE(container.read(ledger({"b1", false})).get(), real.get());
  EXPECT_NE(container.read(ledger({"b1", true})).get(), training.get());
}

TEST(Overrides, ReplaceAProviderAFamilyOrOneMemberOnlyInTheirContainer) {
  Provider<std::string> name{"name", [](Ref&) { return std::string("real"); }};
  ProviderFamily<Provider<std::string>, int> table{"table", [](Ref&, const int& id) { return "table " + std::to_string(id); }};
  FutureProvider<int> count{"count", [](Ref) -> QCoro::Task<int> { co_return 1; }};
  StreamProvider<int> live{"live", [](Ref) { return Stream<int>::never(); }};
  NotifierProvider<Tally> tally{"tally"};

  // Both the family override and the member override match table(7), and the one for the member
  // wins; table(1) falls to the family's.
  ProviderContainer test({name.overrideWithValue("fake"),
                          table.overrideWith([](Ref&, const int& id) { return "fake " + std::to_string(id); }),
                          table(7).overrideWithValue("seven"),
                          count.overrideWithValue(AsyncValue<int>::error(CaughtError::of(std::runtime_error("no")))),
                          live.overrideWithValue(AsyncValue<int>::data(9)),
                          tally.overrideWith([] { return std::make_shared<Tally>(100); })});
  ProviderContainer plain;
  EXPECT_EQ(test.read(name), "fake");
  EXPECT_EQ(test.read(table(1)), "fake 1");
  EXPECT_EQ(test.read(table(7)), "seven");
  EXPECT_EQ(test.read(count).error().message(), "no");
  EXPECT_EQ(test.read(live).value(), 9);
  // Overriding a notifier supplies a new object rather than a fixed value, so its methods still
  // work: 100 + 1 gives 101.
  test.read(tally.notifier())->add(1);
  EXPECT_EQ(test.read(tally), 101);

  // plain reads the same provider objects as test, which shows that overrides and states belong to
  // the container: its tally is 0 although the other one reached 101.
  EXPECT_EQ(plain.read(name), "real");
  EXPECT_EQ(plain.read(table(7)), "table 7");
  EXPECT_EQ(plain.read(tally), 0);
}

TEST(NotifierProvider, KeepsItsObjectAcrossRebuildsAndIgnoresStateAfterDisposal) {
  NotifierProvider<Source> source{"source"};
  class Doubler : public Notifier<int> {
   public:
    // Keeps a reference, so the source provider must outlive the notifier; here it is declared
    // first in the test.
    explicit Doubler(const NotifierProvider<Source>& source) : source_(source) {}
    int build(Ref& ref) override { return ref.watch(source_) * 2; }
    void bump() { setState(state() + 1); }

   private:
    const NotifierProvider<Source>& source_;
  };
  NotifierProvider<Doubler> doubler{
      "doubler", [&] { return std::make_shared<Doubler>(source); }, {.autoDispose = true}};
  ProviderContainer container;
  // Shares ownership of the notifier, so the object is still there to be called after its entry is
  // disposed.
  std::shared_ptr<Doubler> object;
  {
    auto subscription = container.listen(doubler, [](const int&) {});
    object = container.read(doubler.notifier());
    // The build gave 1 * 2 = 2, which this raises to 3. The rebuild below replaces that with 5 * 2
    // = 10 and does not carry the bump over.
    object->bump();
    EXPECT_EQ(container.read(doubler), 3);
    container.read(source.notifier())->set(5);  // build runs again on the same object
    EXPECT_EQ(container.read(doubler), 10);
    EXPECT_EQ(container.read(doubler.notifier()).get(), object.get());
  }
  settle();
  EXPECT_FALSE(container.exists(doubler));
  EXPECT_FALSE(object->mounted());
  // bump both reads and sets the state, so neither step may throw once the entry is gone.
  object->bump();  // finished late: nobody to tell, nothing thrown
}

// Who follows a container hears of its end once: disposed, or destroyed without that. An action
// may close another's, dispose again or destroy the container; the rest still hear.
TEST(ProviderContainer, DisposeActionsRunOnceWhateverTheyDo) {
  std::vector<std::string> heard;
  {
    ProviderContainer container;
    auto closed = container.onDisposed([&] { heard.push_back("closed"); });
    auto kept = container.onDisposed([&] { heard.push_back("kept"); });
    closed.close();
    container.dispose();
    // A second dispose must be silent: "kept" is expected once.
    container.dispose();
    EXPECT_THROW((void)container.onDisposed([] {}), StateError);
  }
  EXPECT_EQ(heard, std::vector<std::string>{"kept"});
  heard.clear();
  {
    // Declared before the container and so destroyed after it, which means the subscription's
    // destructor runs when the container is already gone.
    DisposeSubscription heardOnDestroy;  // outlives the container
    ProviderContainer container;
    heardOnDestroy = container.onDisposed([&] { heard.push_back("destroyed"); });
  }
  EXPECT_EQ(heard, std::vector<std::string>{"destroyed"});
  heard.clear();
  auto container = std::make_unique<ProviderContainer>();
  // Declared ahead of the first action, which closes it by reference before its turn comes;
  // "third" is therefore never heard.
  DisposeSubscription third;
  auto first = container->onDisposed([&] {
    heard.push_back("first");
    third.close();
    // Disposes again from inside the running disposal. This must not start the list over, or
    // "first" would be recorded twice.
    container->dispose();
  });
  auto second = container->onDisposed([&] {
    heard.push_back("second");
    // Destroys the container while its own dispose is still handing out actions. The fourth must
    // still be called, so the rest of that pass cannot depend on the container's members being
    // alive.
    container.reset();
  });
  third = container->onDisposed([&] { heard.push_back("third"); });
  auto fourth = container->onDisposed([&] { heard.push_back("fourth"); });
  container->dispose();
  EXPECT_EQ(container, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "fourth"}));
}
