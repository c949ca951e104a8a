/*
 * Feeds int events into stream controllers and checks the exact text log a listener leaves.
 * Expectations follow straight after add, resume or close with no event loop turn between, so
 * delivery has to be synchronous. The cases cover single-subscription controllers, which buffer,
 * then broadcast ones, which drop what nobody hears, then cancelling, reentrant adds, the where
 * and map transforms, and the fixed streams. Listening returns a subscription object whose
 * lifetime is the listener's lifetime, so each test keeps it in a local variable.
 */
#include "core/providers/stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

// Everything a listener saw, as text: "1", "error: x", "done".
struct Recorder {
  std::vector<std::string> events;
  // The returned handlers capture this, so the recorder must stay in place and outlive the
  // subscription that uses them.
  StreamHandlers<int> handlers(bool cancelOnError = false) {
    return {[this](const int& v) { events.push_back(std::to_string(v)); },
            [this](const CaughtError& e) { events.push_back("error: " + e.message()); },
            [this] { events.push_back("done"); }, cancelOnError};
  }
};

CaughtError failureStream(const std::string& message) { return CaughtError::of(std::runtime_error(message)); }

}  // namespace

TEST(Stream, SingleSubscriptionBuffersUntilListenedAndWhilePausedAndRefusesASecondListener) {
  std::vector<std::string> calls;
  StreamController<int> controller({.onListen = [&] { calls.push_back("listen"); },
                                    .onPause = [&] { calls.push_back("pause"); },
                                    .onResume = [&] { calls.push_back("resume"); },
                                    .onCancel = [&] { calls.push_back("cancel"); }});
  // Added before anyone listens, so 1 has to wait in the buffer until listen delivers it.
  controller.add(1);
  Recorder recorder;
  auto subscription = controller.stream().listen(recorder.handlers());
  EXPECT_THROW((void)controller.stream().listen([](const int&) {}), StateError);
  subscription.pause();
  controller.add(2);
  controller.addError(failureStream("x"));
  // Still just "1": the value 2 and the error are held while paused, and resume releases them in
  // the order they were added.
  EXPECT_EQ(recorder.events, std::vector<std::string>{"1"});
  subscription.resume();
  controller.close();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"1", "2", "error: x", "done"}));
  // No "cancel" here: the stream ended through close, and the subscription is still in scope at
  // this point.
  EXPECT_EQ(calls, (std::vector<std::string>{"listen", "pause", "resume"}));
  EXPECT_THROW(controller.add(3), StateError);
}

TEST(Stream, BroadcastReachesEveryListenerDropsUnheardEventsAndEndsLateListenersAtOnce) {
  auto controller = StreamController<int>::broadcast();
  controller.add(0);  // nobody listens: dropped
  Recorder a, b;
  auto first = controller.stream().listen(a.handlers());
  auto second = controller.stream().listen(b.handlers());
  controller.add(1);
  // Cancelling the second listener leaves the first one untouched, so a sees 2 and b stops at 1
  // without a "done".
  second.cancel();
  controller.add(2);
  controller.close();
  Recorder late;
  auto third = controller.stream().listen(late.handlers());
  EXPECT_EQ(a.events, (std::vector<std::string>{"1", "2", "done"}));
  EXPECT_EQ(b.events, std::vector<std::string>{"1"});
  EXPECT_EQ(late.events, std::vector<std::string>{"done"});
}

TEST(Stream, CancelStopsDeliveryCancelOnErrorEndsAndDestroyingTheSubscriptionCancels) {
  bool cancelled = false;
  StreamController<int> controller({.onCancel = [&] { cancelled = true; }});
  Recorder recorder;
  // With cancelOnError set, the error itself is still delivered, then the subscription ends, so
  // the 2 added afterwards is not seen.
  auto subscription = controller.stream().listen(recorder.handlers(true));
  controller.add(1);
  controller.addError(failureStream("x"));
  controller.add(2);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"1", "error: x"}));
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(subscription.isActive());

  // This controller's onCancel sets the flag back to false. It is true from the first half, so
  // finding it false shows that leaving the inner block cancelled the dropped subscription.
  StreamController<int> other({.onCancel = [&] { cancelled = false; }});
  { auto dropped = other.stream().listen([](const int&) {}); }
  EXPECT_FALSE(cancelled);
  EXPECT_FALSE(other.hasListener());
}

TEST(Stream, EventsAddedFromAHandlerArriveInOrderAfterIt) {
  auto controller = StreamController<int>::broadcast();
  std::vector<std::string> seen;
  auto subscription = controller.stream().listen([&](const int& v) {
    seen.push_back("start " + std::to_string(v));
    // Adding 2 while 1 is being handled must queue it. Nested delivery would log "start 2" before
    // "end 1".
    if (v == 1) controller.add(2);
    seen.push_back("end " + std::to_string(v));
  });
  controller.add(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2"}));
}

TEST(Stream, MapAndWhereTransformPassPauseThroughAndTurnThrowsIntoErrors) {
  bool paused = false;
  StreamController<int> controller({.onPause = [&] { paused = true; }, .onResume = [&] { paused = false; }});
  // The filter runs before the mapping: 1 becomes 10, 3 is dropped, and 4 throws inside map, which
  // reaches the listener as an error event without ending the stream.
  auto mapped = controller.stream().where([](const int& v) { return v != 3; }).map([](const int& v) {
    if (v == 4) throw std::runtime_error("bad row");
    return v * 10;
  });
  Recorder recorder;
  auto subscription = mapped.listen(recorder.handlers());
  for (int v : {1, 3, 4}) controller.add(v);
  subscription.pause();
  EXPECT_TRUE(paused);
  subscription.resume();
  EXPECT_FALSE(paused);
  controller.close();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"10", "error: bad row", "done"}));
}

TEST(Stream, FixedStreams) {
  struct Case {
    const char* name;
    Stream<int> stream;
    std::vector<std::string> events;
  };
  // The never stream expects an empty log, so not even "done" may arrive on listening.
  for (auto& c : std::vector<Case>{{"empty", Stream<int>::empty(), {"done"}},
                                   {"value", Stream<int>::value(4), {"4", "done"}},
                                   {"error", Stream<int>::error(failureStream("x")), {"error: x", "done"}},
                                   {"never", Stream<int>::never(), {}}}) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    auto subscription = c.stream.listen(recorder.handlers());
    EXPECT_EQ(recorder.events, c.events);
  }
}
