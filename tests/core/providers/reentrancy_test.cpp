// Listeners that act on the container from inside its own notifications: dispose it, restart or
// drop the app wrapper that holds it, read a watcher of what changed, unsubscribe, change the
// state again; and stream listeners that emit or cancel while an event is handed out. Run under
// AddressSanitizer, a freed element or container touched afterwards fails the test.
#include "core/config/app_wrapper.h"
#include "core/providers/providers.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

void settleReentrancy() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class ReentrancySource : public Notifier<int> {
 public:
  int build(Ref&) override { return 1; }
  void set(int value) { setState(value); }
};

// source -> doubled -> label (and source -> label); the listener under test sits on `source` (a state set from outside
// a build) or on `doubled` (a state found by a rebuild).
struct Graph {
  NotifierProvider<ReentrancySource> source{"source"};
  int disposals = 0;  // of `steady`, which never rebuilds: only disposal ends its build
  Provider<int> steady{"steady", [this](Ref& ref) {
                         ref.onDispose([this] { ++disposals; });
                         return 0;
                       }};
  Provider<int> doubled{"doubled", [this](Ref& ref) { return ref.watch(source) * 2 + ref.watch(steady); }};
  // Watches source too, so it is already due for a rebuild while doubled rebuilds.
  Provider<std::string> label{"label", [this](Ref& ref) {
                                ref.watch(source);
                                return "label " + std::to_string(ref.watch(doubled));
                              }};
};

enum class Host { notifier, rebuiltProvider };

struct World {
  Graph graph;
  std::unique_ptr<AppWrapper> wrapper = std::make_unique<AppWrapper>();
  ProviderContainer* container = wrapper->container();
  ProviderSubscription self;
  ProviderSubscription other;
  std::vector<std::string> heard;  // "self 4", "other 4"
  std::vector<std::string> readInside;
  int disposalsInside = -1;
  std::shared_ptr<ReentrancySource> notifier = container->read(graph.source.notifier());
};

struct Action {
  const char* name;
  std::function<void(World&)> during;  // runs inside the first notification
  std::function<void(World&)> check;   // after settling
};

}  // namespace

TEST(Reentrancy, ListenersThatActOnTheContainerDuringANotification) {
  const Action actions[] = {
      {"dispose the container",
       [](World& w) { w.container->dispose(); },
       [](World& w) {
         EXPECT_TRUE(w.container->isDisposed());
         EXPECT_EQ(w.heard, std::vector<std::string>{"self"});  // nobody hears from a disposed container
       }},
      {"restart the wrapper",
       [](World& w) {
         w.wrapper->restart();
         w.disposalsInside = w.graph.disposals;
       },
       [](World& w) {
         EXPECT_NE(w.wrapper->container(), w.container);
         EXPECT_EQ(w.disposalsInside, 0);  // not while its own provider runs
         EXPECT_EQ(w.graph.disposals, 1);  // but once, from the event loop
         EXPECT_EQ(w.wrapper->container()->read(w.graph.label), "label 2");  // built again from nothing
       }},
      {"drop the wrapper and its container",
       [](World& w) { w.wrapper.reset(); },
       [](World& w) { EXPECT_EQ(w.graph.disposals, 1); }},
      {"read a watcher of what changed",
       [](World& w) { w.readInside.push_back(w.container->read(w.graph.label)); },
       [](World& w) {
         EXPECT_EQ(w.readInside, std::vector<std::string>{"label 4"});
         EXPECT_EQ(w.container->read(w.graph.label), "label 4");
         w.notifier->set(5);
         EXPECT_EQ(w.container->read(w.graph.label), "label 10");  // not failed for good
       }},
      {"unsubscribe the other listener",
       [](World& w) { w.other.close(); },
       [](World& w) { EXPECT_EQ(w.heard, std::vector<std::string>{"self"}); }},
      {"unsubscribe itself",
       [](World& w) { w.self.close(); },
       [](World& w) {
         w.notifier->set(7);
         EXPECT_EQ(w.heard, (std::vector<std::string>{"self", "other", "other"}));
       }},
      {"change the state again",
       [](World& w) { w.notifier->set(3); },
       [](World& w) {
         EXPECT_EQ(w.container->read(w.graph.doubled), 6);
         EXPECT_EQ(w.container->read(w.graph.label), "label 6");
       }},
  };
  for (const Host host : {Host::notifier, Host::rebuiltProvider}) {
    for (const auto& action : actions) {
      SCOPED_TRACE(std::string(action.name) + (host == Host::notifier ? " (notifier)" : " (rebuilt provider)"));
      World w;
      // label is in use, so it rebuilds when doubled changes.
      auto labelInUse = w.container->listen(w.graph.label, [](const std::string&) {});
      bool first = true;
      auto selfListener = [&w, &action, &first](const int&) {
        w.heard.push_back("self");
        if (std::exchange(first, false)) action.during(w);
      };
      auto otherListener = [&w](const int&) { w.heard.push_back("other"); };
      if (host == Host::notifier) {
        w.self = w.container->listen(w.graph.source, selfListener);
        w.other = w.container->listen(w.graph.source, otherListener);
      } else {
        w.self = w.container->listen(w.graph.doubled, selfListener);
        w.other = w.container->listen(w.graph.doubled, otherListener);
      }
      w.notifier->set(2);
      settleReentrancy();
      action.check(w);
      labelInUse.close();
      settleReentrancy();
    }
  }
}

TEST(Reentrancy, AWatcherRebuildsOnceAfterAllItWatchesWhenADependencyGotDeeper) {
  // `joined` watches `x` and `y`. It was built while `y` was shallow; then `y` started watching
  // x through a chain of three. A change of x must rebuild `joined` once, with both new inputs.
  NotifierProvider<ReentrancySource> x{"x"};
  NotifierProvider<ReentrancySource> deep{"deep"};  // 1: y is a constant; 2: y follows the chain
  Provider<int> z1{"z1", [&](Ref& ref) { return ref.watch(x) * 10; }};
  Provider<int> z2{"z2", [&](Ref& ref) { return ref.watch(z1); }};
  Provider<int> z3{"z3", [&](Ref& ref) { return ref.watch(z2); }};
  Provider<int> y{"y", [&](Ref& ref) { return ref.watch(deep) == 2 ? ref.watch(z3) : 10; }};
  std::vector<std::pair<int, int>> joinedBuilds;
  Provider<int> joined{"joined", [&](Ref& ref) {
                         const int a = ref.watch(x);
                         const int b = ref.watch(y);
                         joinedBuilds.emplace_back(a, b);
                         return a + b;
                       }};
  ProviderContainer container;
  auto inUse = container.listen(joined, [](const int&) {});
  container.read(deep.notifier())->set(2);  // y now follows the chain; its value stays 10
  ASSERT_EQ(joinedBuilds, (std::vector<std::pair<int, int>>{{1, 10}}));
  container.read(x.notifier())->set(2);
  EXPECT_EQ(joinedBuilds, (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}}));
  EXPECT_EQ(container.read(joined), 22);
}

TEST(Reentrancy, AListenerReadingAWatcherOfAnUnbuiltChainGetsConsistentValues) {
  // The listener of x reads `joined`, which watches x directly and through z; z has not heard
  // of the change yet when the listener runs.
  NotifierProvider<ReentrancySource> x{"x"};
  Provider<int> z{"z", [&](Ref& ref) { return ref.watch(x) * 10; }};
  Provider<int> joined{"joined", [&](Ref& ref) { return ref.watch(x) + ref.watch(z); }};
  ProviderContainer container;
  auto inUse = container.listen(joined, [](const int&) {});
  std::vector<int> readInside;
  auto listener = container.listen(x, [&](const int&) { readInside.push_back(container.read(joined)); });
  container.read(x.notifier())->set(2);
  EXPECT_EQ(readInside, std::vector<int>{22});
}

namespace {

struct StreamWorld {
  StreamController<int> controller = StreamController<int>::broadcast();
  std::vector<std::string> seen;
  StreamSubscription<int> first;
  StreamSubscription<int> second;
};

struct StreamAction {
  const char* name;
  std::function<void(StreamWorld&)> during;  // inside the first listener, on event 1
  std::vector<std::string> expected;
};

}  // namespace

TEST(Reentrancy, BroadcastListenersThatEmitOrCancelDuringAnEvent) {
  const StreamAction actions[] = {
      {"emit", [](StreamWorld& w) { w.controller.add(2); }, {"first 1", "second 1", "first 2", "second 2"}},
      {"emit twice",
       [](StreamWorld& w) {
         w.controller.add(2);
         w.controller.add(3);
       },
       {"first 1", "second 1", "first 2", "second 2", "first 3", "second 3"}},
      {"cancel the other listener", [](StreamWorld& w) { w.second.cancel(); }, {"first 1"}},
      {"cancel itself and emit",
       [](StreamWorld& w) {
         w.first.cancel();
         w.controller.add(2);
       },
       {"first 1", "second 1", "second 2"}},
      {"emit and close",
       [](StreamWorld& w) {
         w.controller.add(2);
         w.controller.close();
       },
       {"first 1", "second 1", "first 2", "second 2", "first done", "second done"}},
      {"drop the only controller handle", [](StreamWorld& w) { w.controller = StreamController<int>::broadcast(); },
       {"first 1", "second 1"}},
  };
  for (const auto& action : actions) {
    SCOPED_TRACE(action.name);
    StreamWorld w;
    auto stream = w.controller.stream();
    w.first = stream.listen(
        [&](const int& value) {
          w.seen.push_back("first " + std::to_string(value));
          if (value == 1) action.during(w);
        },
        {}, [&] { w.seen.push_back("first done"); });
    w.second = stream.listen([&](const int& value) { w.seen.push_back("second " + std::to_string(value)); }, {},
                             [&] { w.seen.push_back("second done"); });
    stream = Stream<int>::never();  // only the controller's handles keep it
    w.controller.add(1);
    EXPECT_EQ(w.seen, action.expected);
  }
}

TEST(Reentrancy, AStreamProviderListenerThatEmitsKeepsEveryListenerInOrder) {
  auto feed = StreamController<int>::broadcast();
  StreamProvider<int> live{"live", [&](Ref) { return feed.stream(); }};
  ProviderContainer container;
  std::vector<std::string> seen;
  auto first = container.listen(live, [&](const AsyncValue<int>& value) {
    if (!value.hasValue()) return;
    seen.push_back("first " + std::to_string(value.value()));
    if (value.value() == 1) feed.add(2);
  });
  std::vector<int> second;
  auto other = feed.stream().listen([&](const int& value) { second.push_back(value); });
  feed.add(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "first 2"}));
  EXPECT_EQ(second, (std::vector<int>{1, 2}));
  EXPECT_EQ(container.read(live).value(), 2);
}
