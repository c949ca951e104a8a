/*
 * Tests the root window from outside, by pumping Qt's event loop and looking up QML items by
 * object name. The first test loads the root view alone. The fixture tests run the whole start
 * against an in-memory cloud, then follow the window from start-up screen to sign-in page, and one
 * goes on through signing in and out. Work advances only while events are processed, so each wait
 * is a bounded spin followed by expectations on what is visible.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <optional>

#include "app.h"
#include "core/config/app_startup.h"
#include "core/config/app_wrapper.h"
#include "run_quorvel.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/config/firebase_bootstrap.h"
#include "shared/widgets/app_notify.h"
#include "support/run_task.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

using namespace quorvel;

namespace {

// Returns silently once `done` holds or five seconds pass, so callers check the condition again
// afterwards.
void spinUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Null when loading made no root object, since `value(0)` on an empty list gives a null pointer
// and the cast passes it on.
QQuickWindow* windowOf(QQmlApplicationEngine& engine) {
  return qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
}

// Walks the visual tree: items that views make (a Loader's, a Repeater's) are found there.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name) return item;
  // Depth first: with duplicate names, the first match in child order wins.
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findItem(child, name)) return found;
  }
  return nullptr;
}

// `isVisible` also takes ancestors into account, so an item under a hidden parent counts as not
// shown, as does one not yet created.
bool shows(QQuickWindow* window, const char* name) {
  QQuickItem* item = findItem(window->contentItem(), QString::fromUtf8(name));
  return item && item->isVisible();
}

void saveShot(QQuickWindow* window, const QString& name) {
  quorvel::testing::saveRenderShot(window, name);
}

// The whole start against an in-memory cloud, as the app's entry point runs it.
class RootStartTest : public ::testing::Test {
 protected:
  // Returns void because the ASSERT macros leave the function with a plain `return`.
  void start() {
    // The last lambda hands back the fixture's `device` whatever options it receives, so signing
    // in through `device` in a test is what the running app sees.
    StartupSteps steps = cloud::cloudStartupSteps(
        std::make_shared<ProcessState>(), [](std::exception_ptr, const std::string&, const std::string&, bool) {},
        [app = device](const CloudProjectOptions&) { return app; });
    steps.installCrashSink = {};
    steps.options = [] { return CloudProjectOptions{.projectId = "till-test"}; };
    runQuorvel(engine, std::move(steps));
    ASSERT_NE(windowOf(engine), nullptr);
    startup = engine.findChild<AppStartup*>();
    ASSERT_NE(startup, nullptr);
  }

  // Order matters: `device` is made from `backend`, and `engine`, declared after both, is
  // destroyed before them. `startup` is owned by the engine's object tree.
  std::shared_ptr<cloud::CloudBackend> backend = cloud::CloudBackend::inMemory();
  std::shared_ptr<cloud::CloudApp> device = backend->connectDevice();
  QQmlApplicationEngine engine;
  AppStartup* startup = nullptr;
};

}  // namespace

TEST(RootView, LoadsWithoutWarningsAndShowsStartUpText) {
  QQmlApplicationEngine engine;
  quorvel::loadRootView(engine);
  // A QML file that fails to load leaves this list empty.
  ASSERT_EQ(engine.rootObjects().size(), 1);
  auto* window = windowOf(engine);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title(), QStringLiteral("Quorvel"));
  EXPECT_TRUE(shows(window, "startupScreen"));
  saveShot(window, QStringLiteral("root_view.png"));
}

TEST_F(RootStartTest, AfterStartUpASignedOutTillShowsTheSignInPageAndSigningOutCoversIt) {
  start();
  spinUntil([&] { return startup->isDone(); });
  ASSERT_TRUE(startup->isDone());
  QQuickWindow* window = windowOf(engine);
  spinUntil([&] { return shows(window, "loginScreen"); });
  EXPECT_FALSE(shows(window, "startupScreen"));
  EXPECT_TRUE(shows(window, "loginScreen"));
  saveShot(window, QStringLiteral("root_signed_out.png"));

  // Signing in moves the root past the sign-in page.
  quorvel::testing::runTask(device->auth()->createUserWithEmailAndPassword("owner@cafe.test", "secret1"));
  spinUntil([&] { return shows(window, "welcomeScreen"); });
  EXPECT_TRUE(shows(window, "welcomeScreen"));

  // Sign-out: the panel at once; afterwards a fresh root view.
  const int scopeKey = startup->wrapper()->scopeKey();
  auto signOut = startup->wrapper()->runSignOut(
      [this]() -> QCoro::Task<void> {
        // Both locals live in the coroutine's frame, so they last across the suspension at
        // `co_await`.
        auto auth = device->auth();
        auto out = auth->signOut();
        co_await std::move(out);
      },
      AppNotifier());
  // The condition is tested between event-loop turns, which catches the state while sign-out is
  // still under way.
  spinUntil([&] { return startup->wrapper()->signingOut(); });
  EXPECT_TRUE(startup->wrapper()->signingOut());
  saveShot(window, QStringLiteral("root_signing_out.png"));
  QDeadlineTimer deadline(5000);
  while (!signOut.isReady() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(signOut.isReady());
  spinUntil([&] { return shows(window, "loginScreen"); });
  EXPECT_TRUE(shows(window, "loginScreen"));
  // The key was read before sign-out, so a different one means the scope was replaced, not reused.
  EXPECT_NE(startup->wrapper()->scopeKey(), scopeKey);
}

// The window's first frame is the start-up screen alone, even when start-up is done before the
// window shows; the app's view is built after it and the sign-in page follows.
TEST_F(RootStartTest, TheFirstFrameIsTheStartUpScreenAndTheSignInPageFollowsIt) {
  start();
  QQuickWindow* window = windowOf(engine);
  struct Frame {
    bool startUpScreenShown;
    QString message;
    bool appViewMade;
  };
  std::optional<Frame> firstFrame;
  // The direct connection records the state during the swap itself; a queued call could run after
  // the app's view was built.
  const QMetaObject::Connection watch = QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [&] {
        if (firstFrame) return;
        QQuickItem* screen = findItem(window->contentItem(), QStringLiteral("startupScreen"));
        firstFrame = Frame{shows(window, "startupScreen"), screen ? screen->property("message").toString() : QString(),
                           findItem(window->contentItem(), QStringLiteral("loginPage")) != nullptr};
      },
      Qt::DirectConnection);
  // Shown only after the connection is made, so the first swap can't be missed.
  window->show();
  spinUntil([&] { return shows(window, "loginScreen"); });
  // The lambda refers to this test's locals, while the window lives on with the fixture's engine.
  QObject::disconnect(watch);
  ASSERT_TRUE(firstFrame.has_value());
  EXPECT_TRUE(firstFrame->startUpScreenShown);
  EXPECT_EQ(firstFrame->message, QStringLiteral("Starting Quorvel..."));
  // Tests existence rather than visibility: even a hidden login page would fail here.
  EXPECT_FALSE(firstFrame->appViewMade);
  EXPECT_TRUE(startup->isDone());
  EXPECT_TRUE(shows(window, "loginScreen"));
  EXPECT_FALSE(shows(window, "startupScreen"));
}
