#include "core/config/account_check.h"
#include "core/config/app_environment.h"
#include "core/config/app_startup.h"
#include "core/config/app_wrapper.h"
#include "core/config/run_quorvel.h"

#include "core/errors/error_types.h"
#include "core/platform/clock.h"
#include "core/providers/completer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace quorvel;

namespace {

struct Report {
  std::string context;
  bool fatal;
  std::string text;
  bool operator==(const Report&) const = default;
};

std::string textOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return caught.what();
  }
  return {};
}

// Everything start-up did, and a reload that answers as told: nothing (never finishes),
// success, or an error.
struct FakeCloud {
  // Shared with the report hook, which the start sequence keeps for the rest of the process.
  std::shared_ptr<std::vector<Report>> reportLog = std::make_shared<std::vector<Report>>();
  std::vector<Report>& reports = *reportLog;
  int reloads = 0;
  int signOuts = 0;
  bool signedIn = true;
  std::exception_ptr reloadError;
  std::exception_ptr initializeError;
  bool reloadHangs = false;
  Completer<bool> never;

  StartupReport report() {
    return [log = reportLog](std::exception_ptr error, const std::string&, const std::string& context, bool fatal) {
      log->push_back({context, fatal, textOf(error)});
    };
  }
  std::function<QCoro::Task<>()> reload() {
    return [this]() { return reloadTask(this); };
  }
  std::function<QCoro::Task<>()> signOut() {
    return [this]() -> QCoro::Task<> { return signOutTask(this); };
  }
  static QCoro::Task<> reloadTask(FakeCloud* cloud) {
    ++cloud->reloads;
    if (cloud->reloadHangs) co_await cloud->never.future();
    if (cloud->reloadError) std::rethrow_exception(cloud->reloadError);
  }
  static QCoro::Task<> signOutTask(FakeCloud* cloud) {
    ++cloud->signOuts;
    co_return;
  }
  static QCoro::Task<> initializeTask(FakeCloud* cloud) {
    if (cloud->initializeError) std::rethrow_exception(cloud->initializeError);
    co_return;
  }
  StartupSteps steps() {
    StartupSteps steps;
    steps.options = [] { return CloudProjectOptions{.projectId = "till-test"}; };
    steps.initializeCloud = [this](CloudProjectOptions) { return initializeTask(this); };
    steps.hasSignedInUser = [this] { return signedIn; };
    steps.reloadUser = reload();
    steps.signOut = signOut();
    steps.report = report();
    return steps;
  }
};

void spinUntil(const std::function<bool()>& done, int ms = 5000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(AccountCheck, OnlyAnAccountThatIsGoneOrDisabledSignsOut) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    int signOuts;
    std::vector<Report> reports;
  };
  const std::vector<Case> cases = {
      {"reloaded", nullptr, 0, {}},
      {"deleted", std::make_exception_ptr(AuthException("user-not-found", "")), 1, {}},
      {"disabled", std::make_exception_ptr(AuthException("user-disabled", "")), 1, {}},
      {"other sign-in error", std::make_exception_ptr(AuthException("network-request-failed", "")), 0, {}},
      {"any other error", std::make_exception_ptr(CloudException("internal", "store broke")), 0,
       {{"start-up account check", false, "store broke"}}},
  };
  for (const Case& c : cases) {
    FakeCloud cloud;
    cloud.reloadError = c.error;
    QCoro::waitFor(checkAccountStillExists(cloud.reload(), cloud.signOut(), cloud.report()));
    EXPECT_EQ(cloud.reloads, 1) << c.name;
    EXPECT_EQ(cloud.signOuts, c.signOuts) << c.name;
    EXPECT_EQ(cloud.reports, c.reports) << c.name;
  }
}

TEST(AccountCheck, AReloadSlowerThanFiveSecondsLeavesTheUserSignedIn) {
  ScopedVirtualClock clock;
  FakeCloud cloud;
  cloud.reloadHangs = true;
  cloud.reloadError = std::make_exception_ptr(AuthException("user-not-found", ""));
  auto check = checkAccountStillExists(cloud.reload(), cloud.signOut(), cloud.report());
  clock->advance(4999ms);
  QCoreApplication::processEvents();
  EXPECT_FALSE(check.isReady());
  clock->advance(1ms);
  QCoro::waitFor(std::move(check));
  // The answer that comes after the time-out changes nothing.
  cloud.never.complete(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(cloud.signOuts, 0);
  EXPECT_TRUE(cloud.reports.empty());
}

TEST(AppStartup, RechecksASignedInUserAndThenIsDone) {
  for (bool signedIn : {true, false}) {
    FakeCloud cloud;
    cloud.signedIn = signedIn;
    AppStartup startup(cloud.steps());
    spinUntil([&] { return startup.phase() != AppStartup::Phase::running; });
    EXPECT_TRUE(startup.isDone());
    EXPECT_EQ(cloud.reloads, signedIn ? 1 : 0);
    EXPECT_TRUE(cloud.reports.empty());
  }
}

TEST(AppStartup, AFailedCloudStartIsOneFatalReportAndTheFailureScreen) {
  FakeCloud cloud;
  cloud.initializeError = std::make_exception_ptr(CloudException("unavailable", "cache folder locked"));
  AppStartup startup(cloud.steps());
  spinUntil([&] { return startup.phase() != AppStartup::Phase::running; });
  EXPECT_TRUE(startup.isFailed());
  EXPECT_EQ(startup.message(), QStringLiteral("Quorvel couldn't start. Restart the app."));
  EXPECT_EQ(cloud.reports, (std::vector<Report>{{"start-up", true, "cache folder locked"}}));
  EXPECT_EQ(cloud.reloads, 0);
}

class RunQuorvelTest : public ::testing::Test {
 protected:
  quorvel::testing::ScopedNoEnvironment noEnvironment_;

  // The start-up shell's one message (the start-up screen's or the refusal's); none once the
  // shell has handed over.
  static QString shownText(QQmlApplicationEngine& engine) {
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return {};
    for (const char* name : {"startupScreen", "startRefusedScreen"}) {
      auto* screen = window->findChild<QQuickItem*>(QString::fromUtf8(name));
      if (screen && screen->isVisible()) return screen->property("message").toString();
    }
    return {};
  }
};

TEST_F(RunQuorvelTest, EntersProductionAndShowsTheStartUpScreenUntilDone) {
  FakeCloud cloud;
  cloud.reloadHangs = true;
  ScopedVirtualClock clock;
  QQmlApplicationEngine engine;
  std::vector<AppEnvironment> sinkInstalledIn;
  StartupSteps steps = cloud.steps();
  steps.installCrashSink = [&] { sinkInstalledIn.push_back(runningEnvironment()); };
  runQuorvel(engine, std::move(steps));
  // The crash sink goes in once, after the environment and before the start-up operation.
  EXPECT_EQ(sinkInstalledIn, std::vector<AppEnvironment>{AppEnvironment::prod});
  ASSERT_EQ(engine.rootObjects().size(), 1);
  EXPECT_EQ(runningEnvironment(), AppEnvironment::prod);
  spinUntil([&] { return cloud.reloads == 1; });
  EXPECT_EQ(shownText(engine), QStringLiteral("Starting Quorvel..."));
  clock->advance(5s);  // the reload times out; the start goes on
  auto* startup = engine.findChild<AppStartup*>();
  ASSERT_NE(startup, nullptr);
  spinUntil([&] { return startup->isDone(); });
  EXPECT_TRUE(startup->isDone());
  EXPECT_EQ(shownText(engine), QString());
  ASSERT_NE(startup->wrapper(), nullptr);
  EXPECT_NE(startup->wrapper()->container(), nullptr);
  cloud.never.complete(true);  // the late reload ends without effect
  spinUntil([] { return false; }, 50);
}

TEST_F(RunQuorvelTest, ARefusedStartShowsOnlyTheRefusal) {
  FakeCloud cloud;
  QQmlApplicationEngine engine;
  int sinkInstalls = 0;
  StartupSteps steps = cloud.steps();
  steps.installCrashSink = [&] { ++sinkInstalls; };
  runQuorvel(engine, std::move(steps), RunPlatform::android);
  EXPECT_EQ(sinkInstalls, 0);
  ASSERT_EQ(engine.rootObjects().size(), 1);
  EXPECT_TRUE(shownText(engine).startsWith(QStringLiteral("This Android app was built as no flavour")));
  EXPECT_THROW(runningEnvironment(), StateError);
  EXPECT_EQ(engine.findChild<AppStartup*>(), nullptr);
}

TEST_F(RunQuorvelTest, ToolkitAndPlatformErrorsAreFatalReports) {
  FakeCloud cloud;
  QQmlApplicationEngine engine;
  runQuorvel(engine, cloud.steps());
  spinUntil([&] { return engine.findChild<AppStartup*>()->isDone(); });
  cloud.reports.clear();
  engine.setOutputWarningsToStandardError(false);  // the hook still hears them; the console not

  // A screen that fails to build: the toolkit's hook.
  QQmlComponent broken(&engine);
  broken.setData("import QtQuick\nItem { width: missingName }", QUrl(QStringLiteral("qrc:/Broken.qml")));
  std::unique_ptr<QObject> item(broken.create());
  // A failure the platform reports: the platform's hook. The app goes on either way.
  qCritical("the graphics context was lost");

  ASSERT_EQ(cloud.reports.size(), 2u);
  EXPECT_EQ(cloud.reports[0].context, "qml");
  EXPECT_TRUE(cloud.reports[0].fatal);
  EXPECT_NE(cloud.reports[0].text.find("missingName"), std::string::npos);
  EXPECT_EQ(cloud.reports[1], (Report{"platform", true, "the graphics context was lost"}));
}
