// Start-up against the embedded cloud: the default app is made, a user still signed in on this
// device is re-checked, and a failure ends on the failure screen with one fatal report.
#include "core/config/app_startup.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/config/firebase_bootstrap.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include "support/run_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace quorvel;
using quorvel::cloud::CloudApp;
using quorvel::cloud::CloudBackend;
using quorvel::cloud::FirebaseBootstrap;

namespace {

// The defaulted comparison lets a test check the whole log at once, count and order included.
struct CloudReport {
  std::string context;
  bool fatal;
  bool operator==(const CloudReport&) const = default;
};

// One in-memory backend with this device on it, started in a fresh process state.
class CloudStartupTest : public ::testing::Test {
 protected:
  // Creating the account also signs the device in, which is the state a later start finds.
  std::string signInOnDevice() {
    const auto user = quorvel::testing::runTask(device->auth()->createUserWithEmailAndPassword("owner@cafe.test", "secret1"));
    return user.uid;
  }

  StartupSteps steps(FirebaseBootstrap::Connect connect = {}) {
    // Captures `device` as it is at this call, so a test that replaces the device must do so
    // before asking for the steps.
    if (!connect) connect = [app = device](const CloudProjectOptions&) { return app; };
    StartupSteps made = cloud::cloudStartupSteps(
        process,
        [log = reports](std::exception_ptr, const std::string&, const std::string& context, bool fatal) {
          log->push_back({context, fatal});
        },
        std::move(connect));
    // Replaces the options the cloud steps came with, so the project id checked after the start is
    // a known one.
    made.options = [] { return CloudProjectOptions{.projectId = "till-test"}; };
    return made;
  }

  // Gives up after five seconds without failing the test, so callers must check the phase
  // themselves.
  static void waitForEnd(AppStartup& startup) {
    QDeadlineTimer deadline(5000);
    while (startup.phase() == AppStartup::Phase::running && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  std::shared_ptr<ProcessState> process = std::make_shared<ProcessState>();
  std::shared_ptr<CloudBackend> backend = CloudBackend::inMemory();
  std::shared_ptr<CloudApp> device = backend->connectDevice();
  std::shared_ptr<std::vector<CloudReport>> reports = std::make_shared<std::vector<CloudReport>>();
};

}  // namespace

TEST_F(CloudStartupTest, MakesTheDefaultAppAndReChecksTheAccountStillSignedIn) {
  enum class Account { none, kept, deleted, disabled, unreachable };
  const struct {
    const char* name;
    Account account;
    bool signedInAfter;
  } cases[] = {
      {"nobody signed in", Account::none, false},
      {"account still there", Account::kept, true},
      {"account deleted since the last run", Account::deleted, false},
      {"account disabled since the last run", Account::disabled, false},
      {"no network: the reload fails and the user stays", Account::unreachable, true},
  };
  for (const auto& c : cases) {
    // Each case needs its own process state, backend and device, or the default app and signed-in
    // user of the case before would carry over.
    process = std::make_shared<ProcessState>();
    backend = CloudBackend::inMemory();
    device = backend->connectDevice();
    reports->clear();
    if (c.account != Account::none) {
      const std::string uid = signInOnDevice();
      // Changed on the backend behind the device's back: the device still believes it is signed in
      // until start-up reloads the account.
      if (c.account == Account::deleted) backend->accounts()->deleteAccount(uid);
      if (c.account == Account::disabled) backend->accounts()->setDisabled(uid, true);
      // Goes offline only once the account exists, so that just the start-up reload meets the
      // missing network.
      if (c.account == Account::unreachable) device->setOnline(false);
    }

    AppStartup startup(steps());
    waitForEnd(startup);
    EXPECT_TRUE(startup.isDone()) << c.name;
    // Compares pointers: the registered default app must be the very one `connect` returned, not
    // another for the same project.
    EXPECT_EQ(process->part<DefaultCloudApp>().current(), device) << c.name;
    EXPECT_EQ(cloud::firebaseProjectId(*process), "till-test") << c.name;
    EXPECT_EQ(device->auth()->currentUser().has_value(), c.signedInAfter) << c.name;
    // Holds for the failed reload too: having no network is an ordinary condition, not an error to
    // report.
    EXPECT_TRUE(reports->empty()) << c.name;
  }
}

TEST_F(CloudStartupTest, ACloudThatCannotStartEndsOnTheFailureScreenWithOneFatalReport) {
  // The failure comes from connecting, before there is an app to register or an account to check.
  AppStartup startup(steps([](const CloudProjectOptions&) -> std::shared_ptr<CloudApp> {
    throw FileSystemException("The cloud store's file is locked by another program.");
  }));
  waitForEnd(startup);
  EXPECT_TRUE(startup.isFailed());
  // The screen shows a fixed sentence; the exception's own text about the locked file does not
  // appear there.
  EXPECT_EQ(startup.message(), QStringLiteral("Quorvel couldn't start. Restart the app."));
  EXPECT_EQ(startup.wrapper(), nullptr);
  EXPECT_EQ(*reports, (std::vector<CloudReport>{{"start-up", true}}));
  // A failed start leaves nothing half set: there is no default app, and asking for the project id
  // throws although the options did supply one.
  EXPECT_EQ(process->part<DefaultCloudApp>().current(), nullptr);
  EXPECT_THROW(cloud::firebaseProjectId(*process), StateError);
}
