// Sign-out on the in-memory cloud: refused offline, training left first (a failure only
// reported), sales work finished, the login gone and the restaurant's sales files closed; through
// the app wrapper's runner, once per press, and a container left spent replaced.
#include "core/config/app_wrapper.h"
#include "core/data/business/business_scope.h"
#include "core/data/firebase/accounts_fixture.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firebase/firestore_offline_cache.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/sales/business_ledger_provider.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/ledger/ledger_database.h"
#include "core/platform/clock.h"
#include "core/platform/folder_roots.h"
#include "support/temporary_folders.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"
#include "features/auth/providers/sign_out.h"
#include "features/auth/services/account_setup_gate.h"
#include "shared/widgets/app_notify.h"
#include "support/run_task.h"
#include "support/training_mode_fixtures.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using cloud::ResourcePath;
using cloud::ValueMap;
using testing::runTask;

void settleSignOut() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

// The parameters are taken by value because a coroutine keeps its own copies, which stay valid
// even if the caller's strings are gone before it finishes.
QCoro::Task<std::shared_ptr<LedgerDatabase>> openPlain(QString support, std::string businessId, bool training) {
  const QString folder = support + "/quorvel/" + QString::fromStdString(businessId);
  // The folder is created before the database is opened in it.
  QDir().mkpath(folder);
  // Training and real sales get separate files in the restaurant's folder: "biz_other" without
  // training ends in quorvel/biz_other/ledger.sqlite.
  const QString path = folder + (training ? "/training-ledger.sqlite" : "/ledger.sqlite");
  co_return std::shared_ptr<LedgerDatabase>(LedgerDatabase::open(path, "1.0+1", businessId, "device_1", training));
}

// What happened, in order.
struct Journal {
  // Both the training double and the print stations append here, so one list shows their order
  // relative to each other.
  std::vector<std::string> steps;
  bool trainingFails = false;
};

class NoCache : public cloud::FirestoreOfflineCache {
 public:
  // Finishes at once without touching anything, so the app wrapper can clear its cache without a
  // real one.
  QCoro::Task<> clear() override { co_return; }
};

class SignOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uid_ = runTask(app_->auth()->createUserWithEmailAndPassword("olivia@example.com", "secret1")).uid;
    // The business id is the person's own uid, so each test starts with a signed-in person who has
    // a restaurant, unless it removes this document.
    put("users/" + uid_, ValueMap{{"email", "olivia@example.com"}, {"businessId", uid_}});
  }

  std::vector<ProviderOverride> overrides(bool training) {
    // The callbacks hold a share of the journal instead of a pointer to the fixture, so it lives
    // as long as any of them.
    auto journal = journal_;
    // The training double has to stay last in this list, because one test removes it with pop_back
    // to put another controller in its place.
    std::vector<ProviderOverride> made{
        processStateProvider.overrideWithValue(roots_.state()),
        cloudAppProvider.overrideWithValue(app_),
        ledgerOpenerProvider.overrideWithValue(
            [support = roots_.applicationSupport()](std::string businessId, bool training, TellStaff,
                                                    DamagedFileSetAside) {
              return openPlain(support, std::move(businessId), training);
            }),
        quorvel::testing::trainingModeIs(training, [journal]() -> QCoro::Task<void> {
          // The step is noted before the possible throw, so a failed attempt to leave training
          // still appears in the journal.
          journal->steps.push_back("leave training");
          if (journal->trainingFails) throw std::runtime_error("the training close-out failed");
          co_return;
        }),
    };
    return made;
  }
  // Keeps the container's connection status and identity live, as the app shell does.
  void watchIdentity(ProviderContainer& container) {
    subscriptions_.push_back(container.listen(connectionStatusProvider, [](const auto&) {}));
    subscriptions_.push_back(container.listen(currentBusinessIdProvider, [](const auto&) {}));
    settleSignOut();
  }
  void addStation(ProviderContainer& container, bool fails = false) {
    auto journal = journal_;
    container.read(printStationRegistryProvider)->add(this, [journal, fails]() -> QCoro::Task<void> {
      // Noted before the throw as well, so a station that fails to stop still counts as having
      // been asked.
      journal->steps.push_back("stop station");
      if (fails) throw std::runtime_error("the printer jammed");
      co_return;
    });
  }
  void put(const std::string& path, ValueMap data) {
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, ResourcePath::parse(path), std::move(data)}});
  }
  bool signedIn() const { return app_->auth()->currentUser().has_value(); }

  quorvel::testing::TemporaryFolders roots_;
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory(cloud::testing::cheapAccounts());
  std::shared_ptr<cloud::CloudApp> app_ = backend_->connectDevice();
  std::shared_ptr<Journal> journal_ = std::make_shared<Journal>();
  std::string uid_;
  // These outlive a container that is local to a test, which is why such tests clear the list
  // themselves before the container goes out of scope.
  std::vector<ProviderSubscription> subscriptions_;
  testing::ScopedRecordingSink reports_;
};

TEST_F(SignOutTest, OfflineChangesNothing) {
  // Training is on, so the empty journal below proves that the connection is checked before
  // training is left.
  ProviderContainer container(overrides(true));
  watchIdentity(container);
  app_->setOnline(false);
  settleSignOut();
  try {
    runTask(container.read(signOutProvider)());
    // Reached only if no exception came. The failure is recorded without throwing, so the catch
    // below cannot hide it.
    ADD_FAILURE() << "signed out offline";
  } catch (const FriendlyMessageException& error) {
    EXPECT_STREQ(error.what(), "No internet connection. Check your network and try again.");
  }
  EXPECT_TRUE(signedIn());
  EXPECT_TRUE(journal_->steps.empty());
  EXPECT_FALSE(container.read(salesClosingProvider));
  subscriptions_.clear();
}

TEST_F(SignOutTest, TrainingIsLeftBeforeStationsStopAndItsFailureDoesNotStopSignOut) {
  journal_->trainingFails = true;
  ProviderContainer container(overrides(true));
  // Set beforehand so that the check after sign-out shows it was cleared, not merely that it was
  // never set.
  container.read(processStateProvider)->part<PostRegistrationMenuPrompt>().set();
  watchIdentity(container);
  addStation(container);
  // The real sales file, not the training one, is opened first; sign-out then has an open file to
  // close, and the pointer kept here lets the test look at it afterwards.
  const auto file = runTask(container.read(businessLedgerProvider({uid_, false})).get());
  runTask(container.read(signOutProvider)());

  // The failed training step comes first and the station is still stopped after it, so the failure
  // was reported and did not end the work.
  EXPECT_EQ(journal_->steps, (std::vector<std::string>{"leave training", "stop station"}));
  EXPECT_FALSE(signedIn());
  EXPECT_FALSE(container.read(processStateProvider)->part<PostRegistrationMenuPrompt>().isSet());
  // The closing flag stays set after a successful sign-out: this container is finished with sales
  // and is not meant to take another login.
  EXPECT_TRUE(container.read(salesClosingProvider));
  EXPECT_TRUE(file->isDisposed());  // the restaurant's sales file, named before the login went
  EXPECT_NE(std::find(reports_.contexts().begin(), reports_.contexts().end(), QStringLiteral("sign out: leaving training")),
            reports_.contexts().end());
  subscriptions_.clear();
}

// Training on, left through the real switch of a container made without the app's close-out.
class TrainingOnWithoutCloseOut : public TrainingModeController {
 public:
  // Reports training as on from the start and overrides nothing else, so leaving it runs the real
  // controller's own code.
  AsyncValue<bool> build(Ref&) override { return AsyncValue<bool>::data(true); }
};

TEST_F(SignOutTest, TheRealSwitchWithoutTheAppsCloseOutFailsAndSignOutGoesOn) {
  std::vector<ProviderOverride> plain = overrides(true);
  plain.pop_back();  // the training double
  // The cast gives the lambda the base pointer as its return type; without it the type would be
  // deduced from the derived class.
  plain.push_back(trainingModeProvider.overrideWith(
      [] { return std::static_pointer_cast<TrainingModeController>(std::make_shared<TrainingOnWithoutCloseOut>()); }));
  ProviderContainer container(std::move(plain));
  watchIdentity(container);
  runTask(container.read(signOutProvider)());
  EXPECT_FALSE(signedIn());
  EXPECT_NE(std::find(reports_.contexts().begin(), reports_.contexts().end(), QStringLiteral("sign out: leaving training")),
            reports_.contexts().end());
  subscriptions_.clear();
}

TEST_F(SignOutTest, APersonWithoutARestaurantClosesNoSalesFile) {
  // Removes the user document written in SetUp. The login stays but names no restaurant, so the
  // business id settles to an empty string.
  backend_->documents()->adminCommit(
      {cloud::WriteOperation{cloud::WriteOperation::Kind::remove, ResourcePath::parse("users/" + uid_), {}}});
  ProviderContainer container(overrides(false));
  watchIdentity(container);
  ASSERT_EQ(container.read(currentBusinessIdProvider), "");
  // Another restaurant's file is open during sign-out and must stay open: an empty business id may
  // not be taken to mean every file.
  const auto other = runTask(container.read(businessLedgerProvider({"biz_other", false})).get());
  runTask(container.read(signOutProvider)());
  EXPECT_FALSE(signedIn());
  EXPECT_FALSE(other->isDisposed());
  EXPECT_TRUE(journal_->steps.empty());  // not in training: nothing to leave
  subscriptions_.clear();
}

TEST_F(SignOutTest, TheSignOutActionAsksFirstAndIsDisabledWhenAsked) {
  ProviderContainer container(overrides(false));
  // The action comes back as a plain pointer that the test owns, so it is wrapped at once.
  std::unique_ptr<AppAction> action(signOutAction(container));
  EXPECT_EQ(action->label(), QStringLiteral("Sign Out"));
  EXPECT_EQ(action->kind(), AppAction::Risky);
  EXPECT_TRUE(action->secondary());
  ASSERT_NE(action->risk(), nullptr);
  const RiskQuestion question = action->risk()->question();
  EXPECT_EQ(question.title, QStringLiteral("Sign out?"));
  EXPECT_EQ(question.message, QStringLiteral("Sign out of this device?"));
  EXPECT_EQ(question.confirmLabel, QStringLiteral("Sign Out"));
  EXPECT_TRUE(action->hasHandler());
  // A disabled action is recognised by having no handler to run.
  std::unique_ptr<AppAction> disabled(signOutAction(container, /*enabled=*/false));
  EXPECT_FALSE(disabled->hasHandler());
}

class SignOutRunnerTest : public SignOutTest {
 protected:
  void TearDown() override { subscriptions_.clear(); }
  // Delays measured on this clock pass only when the test advances it, so the runner's waits cost
  // no real time.
  ScopedVirtualClock clock_;
  ToastOverlay overlay_;
};

TEST_F(SignOutRunnerTest, TwoPressesRunTheWorkOnce) {
  AppWrapper wrapper(overrides(true), std::make_shared<NoCache>());
  watchIdentity(*wrapper.container());
  // The task starts running when it is called and not when it is awaited, so the first press is
  // already under way when the second is made.
  auto first = signOutWork(*wrapper.container(), AppNotifier(&overlay_));
  auto second = signOutWork(*wrapper.container(), AppNotifier(&overlay_));
  // The second press must be answered at once with false, before any event is processed, rather
  // than queue behind the first.
  ASSERT_TRUE(second.isReady());
  EXPECT_FALSE(QCoro::waitFor(std::move(second)));
  // Released before the events let the work go on, so the test holds nothing on a container that
  // the runner may replace.
  subscriptions_.clear();
  // Each round handles the queued events and then moves the clock by one second, at most five in
  // all. The limit turns a stuck sign-out into a failed assertion instead of an endless loop.
  for (int i = 0; i < 5 && !first.isReady(); ++i) {
    settleSignOut();
    clock_->advance(1s);
  }
  settleSignOut();
  ASSERT_TRUE(first.isReady());
  EXPECT_TRUE(QCoro::waitFor(std::move(first)));
  // One entry from two presses: the work ran once. No station was added, so leaving training is
  // the only step.
  EXPECT_EQ(journal_->steps, (std::vector<std::string>{"leave training"}));
  EXPECT_FALSE(signedIn());
}

TEST_F(SignOutRunnerTest, AFailureAfterSalesWorkFinishedReplacesTheContainerAnEarlierOneKeepsIt) {
  AppWrapper wrapper(overrides(false), std::make_shared<NoCache>());
  watchIdentity(*wrapper.container());

  // Offline: nothing was finished, the same container goes on.
  ProviderContainer* before = wrapper.container();
  app_->setOnline(false);
  settleSignOut();
  // The runner answers false and shows the refusal as a toast, where the bare sign-out in the
  // earlier test throws it.
  EXPECT_FALSE(runTask(signOutWork(*before, AppNotifier(&overlay_))));
  EXPECT_EQ(overlay_.text(), QStringLiteral("No internet connection. Check your network and try again."));
  EXPECT_EQ(wrapper.container(), before);
  app_->setOnline(true);
  settleSignOut();

  // A station that fails to stop: the print stations are down for good, so the container goes.
  addStation(*before, /*fails=*/true);
  // The key is remembered instead of the container's address, since a new container could be given
  // the address of the old one.
  const int key = wrapper.scopeKey();
  auto signingOut = signOutWork(*before, AppNotifier(&overlay_));
  // From here on the old container may be replaced, so the subscriptions are dropped and the
  // pointer in before is not used again.
  subscriptions_.clear();
  for (int i = 0; i < 5 && !signingOut.isReady(); ++i) {
    settleSignOut();
    clock_->advance(0ms);
  }
  ASSERT_TRUE(signingOut.isReady());
  EXPECT_FALSE(QCoro::waitFor(std::move(signingOut)));
  // The toast shows the general text and not the station's own error, which is no friendly
  // message.
  EXPECT_EQ(overlay_.text(), QStringLiteral("Couldn't sign out. Try again."));
  EXPECT_TRUE(wrapper.scopeMounted());
  EXPECT_NE(wrapper.scopeKey(), key);
  EXPECT_FALSE(wrapper.signingOut());
  // The replacement starts with the closing flag off, so sales work is possible again.
  EXPECT_FALSE(wrapper.container()->read(salesClosingProvider));
  // Stations are stopped before the login is given up, so this failure leaves the person signed in
  // and able to try again.
  EXPECT_TRUE(signedIn());
}

}  // namespace
}  // namespace quorvel
