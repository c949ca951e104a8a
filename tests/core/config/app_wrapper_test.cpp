// The app wrapper's container: restart builds a fresh one, sign-out holds its panel at least two
// seconds, clears the offline copy while nothing runs, and keeps the old container on failure
// unless the failed work left it spent.
#include "core/config/app_wrapper.h"

#include "core/data/firebase/firestore_offline_cache.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "core/providers/completer.h"
#include "core/errors/device_log_capture.h"
#include "shared/widgets/app_notify.h"

#include "support/run_task.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace quorvel;

namespace {

// Shared by every container in a test and handed out as the provider's value, so a value read back
// tells how many builds it took to get there.
int builds = 0;
bool failBuild = false;
const Provider<int> countedProvider{"countedProvider", [](Ref&) {
                                      // Counts before it can throw, so a failed build uses up a
                                      // number too: one failure followed by one good build reads
                                      // 2.
                                      ++builds;
                                      if (failBuild) throw std::runtime_error("the first read failed");
                                      return builds;
                                    }};

// Records when the offline copy was cleared, and whether a container was mounted then.
class RecordingCache : public cloud::FirestoreOfflineCache {
 public:
  // Takes the address of a pointer because the cache has to exist before the wrapper it will
  // question. The pointer must be filled in before clear() runs, which dereferences it unchecked.
  explicit RecordingCache(AppWrapper** wrapper) : wrapper_(wrapper) {}
  QCoro::Task<> clear() override {
    ++clears;
    // Once true it stays true, so a single clear under a mounted container shows even if a later
    // one finds none.
    mountedWhileClearing = mountedWhileClearing || (*wrapper_)->scopeMounted();
    // Thrown after the counting, so a failed attempt is counted as well. As this is a coroutine,
    // the caller meets the error when it awaits the task, not when it calls clear().
    if (fail) throw std::runtime_error("the cache folder is locked");
    co_return;
  }
  int clears = 0;
  bool mountedWhileClearing = false;
  bool fail = false;

 private:
  AppWrapper** wrapper_;
};

// Sign-out work that takes `duration` of virtual time, or fails at once.
SignOutWork workTaking(std::chrono::milliseconds duration, std::exception_ptr failure = nullptr) {
  // The coroutine reads `duration` and `failure` from the lambda object rather than from its own
  // frame, so the returned work must stay alive until its task ends.
  return [duration, failure]() -> QCoro::Task<void> {
    if (failure) std::rethrow_exception(failure);
    Completer<bool> done;
    // Under the virtual clock this fires only when a test advances time. It completes a copy of
    // `done`, which has to share its state with the original for the future below to finish.
    auto timer = Clock::current().startTimer(duration, [done]() mutable { done.complete(true); });
    auto waited = done.future();
    co_await std::move(waited);
  };
}

// Runs the event loop without moving virtual time. It makes several passes because work resumed in
// one can post events for the next.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Member order matters: the virtual clock is in force before the wrapper is built and outlasts it,
// and the cache takes the address of `wrapperSlot`, so both precede `wrapper`.
class AppWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    builds = 0;
    failBuild = false;
  }
  ScopedVirtualClock clock;
  AppWrapper* wrapperSlot = nullptr;
  std::shared_ptr<RecordingCache> cache = std::make_shared<RecordingCache>(&wrapperSlot);
  AppWrapper wrapper{{}, cache};
  // The test framework does not call this one. A test whose sign-out gets as far as clearing the
  // cache must call it first, or the cache follows a null pointer.
  void SetUpWrapper() { wrapperSlot = &wrapper; }
};

}  // namespace

TEST_F(AppWrapperTest, RestartBuildsEveryProviderAgainFromNothing) {
  failBuild = true;
  EXPECT_THROW(wrapper.container()->read(countedProvider), ProviderException);
  failBuild = false;
  // The build would succeed now, yet the read still throws: the container keeps the failure, and
  // `builds` stays at 1.
  EXPECT_THROW(wrapper.container()->read(countedProvider), ProviderException);  // not retried by itself
  const int key = wrapper.scopeKey();
  wrapper.restart();
  EXPECT_NE(wrapper.scopeKey(), key);
  // The failed build was number 1 and the one after the restart is number 2. Had the second read
  // tried again by itself, this would be 3.
  EXPECT_EQ(wrapper.container()->read(countedProvider), 2);
}

TEST_F(AppWrapperTest, SignOutHoldsThePanelTwoSecondsAndMountsAFreshContainer) {
  SetUpWrapper();
  const struct {
    const char* name;
    std::chrono::milliseconds work;
    std::chrono::milliseconds panelFor;
  } cases[] = {
      {"quick work waits out the two seconds", 300ms, 2000ms},
      {"slow work adds no wait", 5000ms, 5000ms},
  };
  for (const auto& c : cases) {
    // The first case reads 1 here and 2 after its sign-out. The second starts from the container
    // the first left behind, so it reads 2 without building and ends on 3.
    const int buildsBefore = wrapper.container()->read(countedProvider);
    const int key = wrapper.scopeKey();
    auto signOut = wrapper.runSignOut(workTaking(c.work), AppNotifier());
    EXPECT_TRUE(wrapper.signingOut()) << c.name;
    // A second sign-out while this one runs is refused at once and changes nothing.
    auto second = wrapper.runSignOut(workTaking(0ms), AppNotifier());
    ASSERT_TRUE(second.isReady()) << c.name;
    EXPECT_FALSE(QCoro::waitFor(std::move(second))) << c.name;

    // Ends the work exactly on its duration, with the panel's remaining time still to run.
    clock->advance(c.work);
    settle();
    EXPECT_FALSE(wrapper.scopeMounted()) << c.name;  // the work is done, the container gone
    // A step of no length lets whatever is due now run without using up any of the hold measured
    // below.
    clock->advance(0ms);
    settle();
    EXPECT_EQ(cache->clears, 1) << c.name;
    EXPECT_FALSE(cache->mountedWhileClearing) << c.name;
    // Quick work leaves 2000 - 300 = 1700 ms: the panel must still be up after 1699 and gone one
    // later. Slow work leaves 5000 - 5000 = 0, so the sign-out must already be over.
    const auto hold = c.panelFor - c.work;
    if (hold > 0ms) {
      clock->advance(hold - 1ms);
      settle();
      EXPECT_TRUE(wrapper.signingOut()) << c.name;
      EXPECT_FALSE(wrapper.scopeMounted()) << c.name;
      clock->advance(1ms);
      settle();
    }
    ASSERT_TRUE(signOut.isReady()) << c.name;
    EXPECT_TRUE(QCoro::waitFor(std::move(signOut))) << c.name;
    EXPECT_FALSE(wrapper.signingOut()) << c.name;
    ASSERT_TRUE(wrapper.scopeMounted()) << c.name;
    EXPECT_NE(wrapper.scopeKey(), key) << c.name;
    EXPECT_EQ(wrapper.container()->read(countedProvider), buildsBefore + 1) << c.name;  // built again
    // The cache is shared by the cases, and each expects exactly one clear.
    cache->clears = 0;
  }
}

TEST_F(AppWrapperTest, FailedWorkKeepsTheOldContainerAndSaysWhy) {
  SetUpWrapper();
  ToastOverlay overlay;
  ProviderContainer* before = wrapper.container();
  // A friendly exception's own words reach the toast, while the text of an unexpected one is
  // replaced by a general sentence.
  const struct {
    const char* name;
    std::exception_ptr failure;
    const char* toast;
  } cases[] = {
      {"friendly", std::make_exception_ptr(FriendlyMessageException("No internet connection. Check your network and try again.")),
       "No internet connection. Check your network and try again."},
      {"unexpected", std::make_exception_ptr(std::runtime_error("print stations did not stop")),
       "Couldn't sign out. Try again."},
  };
  for (const auto& c : cases) {
    auto signOut = wrapper.runSignOut(workTaking(0ms, c.failure), AppNotifier(&overlay));
    settle();
    // Ready without the clock having moved, so a failure does not wait out the two seconds.
    ASSERT_TRUE(signOut.isReady()) << c.name;
    EXPECT_FALSE(QCoro::waitFor(std::move(signOut))) << c.name;
    EXPECT_EQ(overlay.text(), QString::fromUtf8(c.toast)) << c.name;
    EXPECT_FALSE(wrapper.signingOut()) << c.name;
    EXPECT_EQ(wrapper.container(), before) << c.name;
    EXPECT_EQ(cache->clears, 0) << c.name;
  }
}

TEST_F(AppWrapperTest, WorkThatLeftTheContainerSpentFailsOnAFreshContainer) {
  SetUpWrapper();
  ToastOverlay overlay;
  const int key = wrapper.scopeKey();
  // The marker exception carries the real cause inside it, and the toast must show that inner
  // message.
  const auto spent = std::make_exception_ptr(
      SignOutLeftContainerSpent(std::make_exception_ptr(FriendlyMessageException("The printer jammed."))));
  ProviderContainer* before = wrapper.container();
  auto signOut = wrapper.runSignOut(workTaking(0ms, spent), AppNotifier(&overlay));
  settle();
  ASSERT_TRUE(signOut.isReady());
  EXPECT_NE(wrapper.container(), before);
  // A fresh container does not mean success: the caller still hears that the sign-out failed.
  EXPECT_FALSE(QCoro::waitFor(std::move(signOut)));
  EXPECT_EQ(overlay.text(), QStringLiteral("The printer jammed."));
  EXPECT_TRUE(wrapper.scopeMounted());
  EXPECT_NE(wrapper.scopeKey(), key);
  EXPECT_FALSE(wrapper.signingOut());
  EXPECT_EQ(cache->clears, 0);  // still signed in: nothing of the person is cleared
}

TEST_F(AppWrapperTest, AnOfflineCopyThatWontClearIsReportedAndTheSignOutGoesOn) {
  SetUpWrapper();
  cache->fail = true;
  quorvel::testing::DeviceLogCapture log;
  auto signOut = wrapper.runSignOut(workTaking(0ms), AppNotifier());
  // The work has a timer of its own, even at 0 ms, so this step finishes it. The next one lets the
  // clearing fail, and the two seconds then cover the hold.
  clock->advance(0ms);
  settle();
  clock->advance(0ms);
  settle();
  clock->advance(2s);
  settle();
  ASSERT_TRUE(signOut.isReady());
  EXPECT_TRUE(QCoro::waitFor(std::move(signOut)));
  EXPECT_TRUE(wrapper.scopeMounted());
  ASSERT_FALSE(log.lines.isEmpty());
  // Looks at the newest line and only at how it begins, so other log lines and the error's wording
  // may change freely.
  EXPECT_TRUE(log.lines.last().startsWith(QStringLiteral("ERROR [sign out: clearing the offline account data]")))
      << log.lines.last().toStdString();
}

TEST(SignOutRunner, WithoutAWrapperTheWorkRunsAndGivesYes) {
  ProviderContainer container;
  bool ran = false;
  // Read from a bare container, so this is the provider's default runner, with no panel, hold or
  // container to replace.
  const SignOutRunner runner = container.read(signOutRunnerProvider);
  const bool outcome = quorvel::testing::runTask(runner(
      [&ran]() -> QCoro::Task<void> {
        ran = true;
        co_return;
      },
      AppNotifier()));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(outcome);
}
