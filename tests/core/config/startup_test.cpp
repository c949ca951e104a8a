/*
 * Drives the start sequence with fake cloud steps, from the account check alone up to a whole run
 * with a QML engine, and judges it by counters, recorded reports and the text on screen. The steps
 * point back into the fake that made them, so the fake is declared before whatever runs them.
 * Waiting is done by spinning the event loop up to a deadline or by moving a virtual clock. The
 * closing pair of tests spans two processes: one starts this same executable again to let an error
 * escape, then reads what the child queued from a preferences file both use.
 */
#include "core/config/account_check.h"
#include "core/platform/app_environment.h"
#include "core/config/app_startup.h"
#include "core/config/app_wrapper.h"
#include "run_quorvel.h"

#include "core/data/firebase/cloud_backend.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/data/firebase/firestore_crash_sink.h"
#include "core/platform/clock.h"
#include "core/platform/device_preferences.h"
#include "core/providers/completer.h"

#include "support/run_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace quorvel;

namespace {

// Comparable as a whole, so one expectation covers the number of reports, their order and their
// contents.
struct Report {
  std::string context;
  bool fatal;
  std::string text;
  bool operator==(const Report&) const = default;
};

// Rethrowing is the standard way to look inside an exception_ptr. The pointer must not be null,
// and anything not derived from std::exception passes on to the caller.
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
  // A shorter name for the shared log. It binds to `*reportLog`, so it has to be declared after
  // it.
  std::vector<Report>& reports = *reportLog;
  int reloads = 0;
  int signOuts = 0;
  bool signedIn = true;
  std::exception_ptr reloadError;
  std::exception_ptr initializeError;
  bool reloadHangs = false;
  // What a hanging reload waits on. A test may still complete it later to play an answer that
  // arrives too late.
  Completer<bool> never;

  StartupReport report() {
    // Captures the log and not `this`, since the hook can be called after the test's FakeCloud is
    // gone.
    return [log = reportLog](std::exception_ptr error, const std::string&, const std::string& context, bool fatal) {
      log->push_back({context, fatal, textOf(error)});
    };
  }
  // Unlike the report hook, this one captures `this`, so the FakeCloud must outlive every use of
  // the returned function.
  std::function<QCoro::Task<>()> reload() {
    return [this]() { return reloadTask(this); };
  }
  std::function<QCoro::Task<>()> signOut() {
    return [this]() -> QCoro::Task<> { return signOutTask(this); };
  }
  // Static, with the object as a parameter, because a coroutine copies its parameters into its
  // frame, while a lambda's captures are lost with the lambda.
  static QCoro::Task<> reloadTask(FakeCloud* cloud) {
    ++cloud->reloads;
    // Hanging comes before failing, so with both set the error arrives only once `never` is
    // completed.
    if (cloud->reloadHangs) co_await cloud->never.future();
    if (cloud->reloadError) std::rethrow_exception(cloud->reloadError);
  }
  static QCoro::Task<> signOutTask(FakeCloud* cloud) {
    ++cloud->signOuts;
    co_return;
  }
  static QCoro::Task<> initializeTask(FakeCloud* cloud) {
    // The error is thrown inside the coroutine, so start-up meets it on awaiting the task, as with
    // a real asynchronous failure.
    if (cloud->initializeError) std::rethrow_exception(cloud->initializeError);
    co_return;
  }
  // Sets no crash sink and no process state; tests that look at those add them to the returned
  // steps.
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

// Returns when `done` holds or the time is up, without saying which, so the caller has to assert
// the outcome. A `done` that is never true makes it a plain wait.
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
  // Only two sign-in codes may end the session. Another sign-in error is passed over in silence,
  // while an error of a different kind is reported, not as fatal, and the user stays.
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
  // The late answer is deliberately one that would sign the user out if it still counted; a late
  // success would prove nothing.
  cloud.reloadError = std::make_exception_ptr(AuthException("user-not-found", ""));
  auto check = checkAccountStillExists(cloud.reload(), cloud.signOut(), cloud.report());
  // One millisecond short of the limit the check must still be waiting; the next step makes it
  // exactly 5000.
  clock->advance(4999ms);
  QCoreApplication::processEvents();
  EXPECT_FALSE(check.isReady());
  clock->advance(1ms);
  QCoro::waitFor(std::move(check));
  // The answer that comes after the time-out changes nothing.
  cloud.never.complete(true);
  // The abandoned reload resumes here and throws user-not-found, which must reach neither the
  // sign-out nor the log.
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
    // With nobody signed in there is no account to check, so the reload must not even be called.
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
  // The cause goes into the report, while the screen shows only the general sentence.
  EXPECT_EQ(cloud.reports, (std::vector<Report>{{"start-up", true, "cache folder locked"}}));
  // A cloud that did not start cannot be asked about an account, so the sequence stops before the
  // reload.
  EXPECT_EQ(cloud.reloads, 0);
}

class RunQuorvelTest : public ::testing::Test {
 protected:
  // The start-up shell's one message (the start-up screen's or the refusal's); none once the
  // shell has handed over.
  static QString shownText(QQmlApplicationEngine& engine) {
    // value(0) gives null for an empty list, where at(0) would assert; the cast passes the null
    // on.
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return {};
    for (const char* name : {"startupScreen", "startRefusedScreen"}) {
      auto* screen = window->findChild<QQuickItem*>(QString::fromUtf8(name));
      // Being found is not enough, as a screen can exist while hidden, so visibility decides which
      // message counts.
      if (screen && screen->isVisible()) return screen->property("message").toString();
    }
    return {};
  }
};

TEST_F(RunQuorvelTest, EntersProductionAndShowsTheStartUpScreenUntilDone) {
  FakeCloud cloud;
  // Holds start-up in its running phase for as long as the test needs to read the start-up screen.
  cloud.reloadHangs = true;
  ScopedVirtualClock clock;
  QQmlApplicationEngine engine;
  std::vector<AppEnvironment> sinkInstalledIn;
  auto process = std::make_shared<ProcessState>();
  StartupSteps steps = cloud.steps();
  steps.processState = process;
  // Notes the environment at the moment of the call. Before one is entered, current() throws, so
  // an install that came too early would fail here.
  steps.installCrashSink = [&] { sinkInstalledIn.push_back(process->part<RunningEnvironment>().current()); };
  runQuorvel(engine, std::move(steps));
  // The crash sink goes in once, after the environment and before the start-up operation.
  EXPECT_EQ(sinkInstalledIn, std::vector<AppEnvironment>{AppEnvironment::prod});
  ASSERT_EQ(engine.rootObjects().size(), 1);
  EXPECT_EQ(process->part<RunningEnvironment>().current(), AppEnvironment::prod);
  // The reload has to be under way before the clock moves, or the five seconds would pass before
  // its time-out had started counting.
  spinUntil([&] { return cloud.reloads == 1; });
  EXPECT_EQ(shownText(engine), QStringLiteral("Starting Quorvel..."));
  clock->advance(5s);  // the reload times out; the start goes on
  // Start-up is found as a child of the engine, which is how a test reaches it from outside.
  auto* startup = engine.findChild<AppStartup*>();
  ASSERT_NE(startup, nullptr);
  spinUntil([&] { return startup->isDone(); });
  EXPECT_TRUE(startup->isDone());
  EXPECT_EQ(shownText(engine), QString());
  ASSERT_NE(startup->wrapper(), nullptr);
  ASSERT_NE(startup->wrapper()->container(), nullptr);
  // The app's container runs over the state the environment was entered in.
  EXPECT_EQ(startup->wrapper()->container()->read(processStateProvider), process);
  cloud.never.complete(true);  // the late reload ends without effect
  // Fifty milliseconds of real time let the late reload finish while `cloud`, which it points to,
  // still exists.
  spinUntil([] { return false; }, 50);
}

TEST_F(RunQuorvelTest, ARefusedStartShowsOnlyTheRefusal) {
  FakeCloud cloud;
  QQmlApplicationEngine engine;
  int sinkInstalls = 0;
  auto process = std::make_shared<ProcessState>();
  StartupSteps steps = cloud.steps();
  steps.processState = process;
  steps.installCrashSink = [&] { ++sinkInstalls; };
  // Naming the platform brings the Android refusal about on whatever machine runs the test.
  runQuorvel(engine, std::move(steps), RunPlatform::android);
  EXPECT_EQ(sinkInstalls, 0);
  ASSERT_EQ(engine.rootObjects().size(), 1);
  EXPECT_TRUE(shownText(engine).startsWith(QStringLiteral("This Android app was built as no flavour")));
  // The refusal comes before an environment is entered, so asking for the current one throws.
  EXPECT_THROW(process->part<RunningEnvironment>().current(), StateError);
  // With no start-up object nothing is left running that could reach the cloud behind the refusal.
  EXPECT_EQ(engine.findChild<AppStartup*>(), nullptr);
}

TEST_F(RunQuorvelTest, ToolkitAndPlatformErrorsAreFatalReports) {
  FakeCloud cloud;
  QQmlApplicationEngine engine;
  runQuorvel(engine, cloud.steps());
  spinUntil([&] { return engine.findChild<AppStartup*>()->isDone(); });
  // The hooks stay in place after start-up, so from here the log holds only what the two failures
  // below add.
  cloud.reports.clear();
  engine.setOutputWarningsToStandardError(false);  // the hook still hears them; the console not

  // A screen that fails to build: the toolkit's hook.
  QQmlComponent broken(&engine);
  // This parses without complaint. The unknown name fails only when the binding is evaluated in
  // create(), which the engine reports as a warning.
  broken.setData("import QtQuick\nItem { width: missingName }", QUrl(QStringLiteral("qrc:/Broken.qml")));
  std::unique_ptr<QObject> item(broken.create());
  // A failure the platform reports: the platform's hook. The app goes on either way.
  qCritical("the graphics context was lost");

  ASSERT_EQ(cloud.reports.size(), 2u);
  EXPECT_EQ(cloud.reports[0].context, "qml");
  EXPECT_TRUE(cloud.reports[0].fatal);
  // The toolkit's message also holds its own wording, so only the name is looked for.
  EXPECT_NE(cloud.reports[0].text.find("missingName"), std::string::npos);
  EXPECT_EQ(cloud.reports[1], (Report{"platform", true, "the graphics context was lost"}));
}

TEST_F(RunQuorvelTest, APlatformErrorLoggedOnAnotherThreadIsReportedOnTheUiThread) {
  FakeCloud cloud;
  QQmlApplicationEngine engine;
  auto reportThreads = std::make_shared<std::vector<QThread*>>();
  StartupSteps steps = cloud.steps();
  // Replaces the fake's hook with one that also notes the thread it is called on, still writing to
  // the same log.
  steps.report = [log = cloud.reportLog, reportThreads](std::exception_ptr error, const std::string&,
                                                         const std::string& context, bool fatal) {
    reportThreads->push_back(QThread::currentThread());
    log->push_back({context, fatal, textOf(error)});
  };
  runQuorvel(engine, std::move(steps));
  spinUntil([&] { return engine.findChild<AppStartup*>()->isDone(); });
  cloud.reports.clear();
  reportThreads->clear();

  std::thread worker([] { qCritical("the print spooler lost its queue"); });
  // This thread is blocked until the worker has ended, so the report has to wait in the event loop
  // and is delivered by the spin below.
  worker.join();
  spinUntil([&] { return !cloud.reports.empty(); });
  EXPECT_EQ(cloud.reports, (std::vector<Report>{{"platform", true, "the print spooler lost its queue"}}));
  // One entry, and it is the application's own thread: the report was handed over, not made on the
  // worker.
  EXPECT_EQ(*reportThreads, std::vector<QThread*>{QCoreApplication::instance()->thread()});
}

namespace {

// These two variables carry the preferences path and the business id to the child process, and the
// first also tells the child test that it really is the child.
constexpr const char* kEscapedErrorPreferences = "QUORVEL_ESCAPED_ERROR_PREFERENCES";
constexpr const char* kEscapedErrorBusiness = "QUORVEL_ESCAPED_ERROR_BUSINESS";

// The app may be null, as in the child. The version pair is fixed, so the sink does not depend on
// the build it runs in.
std::shared_ptr<FirestoreCrashSink> crashSink(std::shared_ptr<cloud::CloudApp> app,
                                              std::shared_ptr<DevicePreferences> preferences) {
  return FirestoreCrashSink::create([app] { return app; }, std::move(preferences),
                                    [] { return std::pair<std::string, std::string>("2.2.0", "21"); });
}

}  // namespace

// Run only as the child of the test below: a till whose restaurant is current, started through
// the real start sequence, meets an error that nothing catches.
TEST(EscapedErrorChild, AnErrorThatNothingCatches) {
  const QString preferencesPath = qEnvironmentVariable(kEscapedErrorPreferences);
  // In an ordinary run of the whole suite the variable is unset, and the test skips instead of
  // aborting everything.
  if (preferencesPath.isEmpty()) GTEST_SKIP() << "started by EscapedError.IsQueuedBeforeTheAbortAndSentAtTheNextStart";
  // With no cloud app there is nowhere to send a report, so it has to stay in the preferences file
  // for the parent to find.
  auto sink = crashSink(nullptr, std::make_shared<DevicePreferences>(preferencesPath));
  sink->loadContext();
  // Set before the error happens, because the queued report must say which business it belongs to.
  sink->setBusinessId(qEnvironmentVariable(kEscapedErrorBusiness).toStdString());

  FakeCloud cloud;
  QQmlApplicationEngine engine;
  StartupSteps steps = cloud.steps();
  // The sink in the state the start sequence reports into, where the cloud's install puts its own.
  if (!steps.processState) steps.processState = std::make_shared<ProcessState>();
  // Must be in place before runQuorvel, so that the reporter already has a sink when the error
  // escapes.
  steps.processState->part<ProcessCrashSink>().sink = sink;
  // Uses the real reporter in place of the fake's log, which would be lost with the process.
  steps.report = [](std::exception_ptr error, const std::string& stack, const std::string& context, bool fatal) {
    ErrorReporter::report(error, QString::fromStdString(stack), QString::fromStdString(context), fatal);
  };
  // The severity is left out here: the reporter's call for a dying process takes no such argument.
  steps.reportBeforeExit = [](std::exception_ptr error, const std::string& stack, const std::string& context, bool) {
    ErrorReporter::reportBeforeExit(error, QString::fromStdString(stack), QString::fromStdString(context));
  };
  runQuorvel(engine, std::move(steps));
  try {
    throw std::runtime_error("the kitchen ticket layout is corrupt");
  } catch (...) {
    // Called from inside the handler, so the exception is still current and a terminate handler
    // can read it. A plain throw would be caught by the test framework and end as an ordinary
    // failure.
    std::terminate();
  }
}

TEST(EscapedError, IsQueuedBeforeTheAbortAndSentAtTheNextStart) {
  QTemporaryDir folder;
  const QString preferencesPath = folder.filePath(QStringLiteral("device_preferences.json"));
  // Lives in this process's memory, so the child cannot have written to it: a report found here
  // later was sent by the parent's own sink.
  auto backend = cloud::CloudBackend::inMemory();
  auto app = backend->connectDevice();
  const std::string uid =
      quorvel::testing::runTask(app->auth()->createUserWithEmailAndPassword("owner@example.com", "secret-pass-1")).uid;

  QProcess child;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromUtf8(kEscapedErrorPreferences), preferencesPath);
  environment.insert(QString::fromUtf8(kEscapedErrorBusiness), QString::fromStdString(uid));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Starts this same executable, with a filter that runs nothing but the child test.
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EscapedErrorChild.*")});
  // Also false when the child could not be started at all.
  ASSERT_TRUE(child.waitForFinished(120000));
  // A child that skipped or merely failed its test would exit normally, so this proves that it
  // really aborted.
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);  // it aborted, as before

  // Opened only after the child has ended, so it reads the file as the child left it.
  auto preferences = std::make_shared<DevicePreferences>(preferencesPath);
  // No business is set on this sink, and the queue is looked at just as the child left it, before
  // any sending.
  const auto queued = crashSink(app, preferences)->queue();
  ASSERT_EQ(queued.size(), 1u) << queued.dump();
  EXPECT_EQ(queued[0]["businessId"], uid);
  EXPECT_EQ(queued[0]["payload"]["message"], "the kitchen ticket layout is corrupt");
  EXPECT_EQ(queued[0]["payload"]["context"], "zone");
  EXPECT_EQ(queued[0]["payload"]["fatal"], true);

  // The next start: the restaurant becomes current and the queue is sent.
  auto nextStart = crashSink(app, preferences);
  nextStart->setBusinessId(uid);
  const auto reportsPath = cloud::ResourcePath::parse("errorReports/" + uid + "/reports");
  std::vector<cloud::ResourcePath> sent;
  spinUntil([&] {
    // The condition runs many times, so the list starts afresh on each pass or one report would be
    // counted repeatedly.
    sent.clear();
    // The listing covers the whole tree. The reports path has three segments, so only paths of
    // four are reports themselves.
    for (const auto& path : backend->documents()->adminListTree(reportsPath))
      if (path.length() == reportsPath.length() + 1) sent.push_back(path);
    // Waits for both, since the report may show up in the backend before the sink has taken it off
    // its queue.
    return !sent.empty() && nextStart->queue().empty();
  });
  // Exactly one: queueing in one process and sending from another must not double the report.
  ASSERT_EQ(sent.size(), 1u);
  const auto report = *backend->documents()->adminRead(sent[0]).data;
  EXPECT_EQ(report.at("context").asText(), "zone");
  EXPECT_EQ(report.at("message").asText(), "the kitchen ticket layout is corrupt");
  EXPECT_TRUE(nextStart->queue().empty());
}
