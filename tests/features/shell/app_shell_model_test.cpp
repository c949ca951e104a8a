/*
 * Drives the app shell's model and the workspace loading model through scripted providers, a real
 * router and virtual time. Tests change a watched value, let the posted work run, and then read
 * what the shell shows or where the router stands: gates, banners, alerts, toasts and forced
 * moves. Checks made before settling pin down what happens at once and what is put off to a later
 * turn. A second fixture puts the business settings on an in-memory cloud to follow pull to
 * refresh, and several tests destroy a shell or its container while work may still be pending.
 */
#include "core/data/sales/sales_file_notice.h"
#include "core/platform/clock.h"
#include "core/routes/app_routes.h"
#include "core/routes/unsaved_drafts.h"
#include "features/shell/presentation/app_shell_model.h"
#include "features/auth/presentation/workspace_loading_model.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firestore/cloud_fixture.h"
#include "shell_fixture.h"
#include "support/list_edits.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using quorvel::testing::settle;

// One shell on the dashboard, signed in as staff. The fixture keeps every toast in order, so a
// test can compare the whole list and catch a repeated one.
class ShellModelTest : public ::testing::Test {
 protected:
  // The order matters. The facts are in place before the first move, and toasted is connected
  // before the model gets its container, so nothing the model says on first reading the providers
  // is missed. The final settle leaves the shell computed before a test begins.
  void SetUp() override {
    container = std::make_unique<ProviderContainer>(world.overrides());
    world.ready(*container);
    router.setFactsSource([] { return RedirectFacts{.uid = "uid_staff", .salesRecordsOpen = true}; });
    router.goForced("/welcome");
    router.goForced("/dashboard");
    model.setRouter(&router);
    QObject::connect(&model, &AppShellModel::toasted, [this](int, const QString& text) { toasts << text; });
    model.useContainer(container.get());
    world.userDocument();
    settle();
  }
  // Detaches the shell while the router is still whole, before the members are destroyed.
  void TearDown() override {
    model.setRouter(nullptr);
  }

  // Writes the knob through its notifier and then runs the posted work, so the model has already
  // recomputed when this returns. A test that needs the moment before the recompute has to change
  // things directly instead.
  template <class K, class T>
  void set(const K& knob, T value) {
    container->read(knob.notifier())->set(std::move(value));
    settle();
  }

  // The declaration order is also a lifetime rule: members go in reverse, so the model is
  // destroyed before the router and container it uses, and the container before the world its
  // overrides came from.
  quorvel::testing::ShellWorld world;
  std::unique_ptr<ProviderContainer> container;
  AppRouter router;
  AppShellModel model;
  QStringList toasts;
};

TEST_F(ShellModelTest, WorkspaceWithItsFrame) {
  EXPECT_EQ(model.gate(), AppShellModel::Workspace);
  EXPECT_EQ(model.body(), AppShellModel::PageBody);
  EXPECT_EQ(model.title(), QStringLiteral("Dashboard"));
  EXPECT_EQ(model.businessName(), QStringLiteral("Harbour Cafe"));
  EXPECT_EQ(model.versionLabel(), QStringLiteral("v2.2.0 (21)"));
  EXPECT_EQ(model.bellTooltip(), QStringLiteral("Notifications"));
  EXPECT_FALSE(model.offline());
  const std::vector<SidebarRow>& entries = model.sidebarEntries()->rows();
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0].title, QStringLiteral("Dashboard"));
  EXPECT_EQ(model.selectedRoute(), entries[0].route);
  EXPECT_EQ(entries[7].route, QStringLiteral("/settings"));
  // The narrow layout starts below 600, so 600 itself still counts as wide.
  EXPECT_FALSE(model.narrowAt(600));
  EXPECT_TRUE(model.narrowAt(599));
  EXPECT_EQ(model.sidebarWidth(true, 1.0), 88);
  // The open sidebar grows with the factor: 250 * 1.2 = 300. The same 250 is what leaves 774 of a
  // 1024-wide window.
  EXPECT_EQ(model.sidebarWidth(false, 1.2), 300);
}

// A 1024-wide terminal would leave the page 774 beside the open sidebar: it folds by itself there,
// the menu button still opens it by hand, and crossing the fold's width decides afresh.
TEST_F(ShellModelTest, TheSidebarFoldsByItselfWhereThePageNeedsTheRoom) {
  // The fold lies between 1199 and 1200: the sidebar stays open at 1200 and folds one below.
  const struct {
    double width;
    bool folded;
  } widths[] = {{1366, false}, {1280, false}, {1200, false}, {1199, true}, {1024, true}, {600, true}};
  for (const auto& w : widths) {
    model.setWorkspaceWidth(w.width);
    EXPECT_EQ(model.collapsed(), w.folded) << w.width;
  }

  QSignalSpy changes(&model, &AppShellModel::collapsedChanged);
  // The loop ended at 600, so the sidebar is already folded and 1024 crosses nothing. That leaves
  // the next toggle as the only thing that can open it.
  model.setWorkspaceWidth(1024);
  model.toggleCollapsed();
  EXPECT_FALSE(model.collapsed()) << "opened by hand on a small window";
  model.setWorkspaceWidth(1100);
  EXPECT_FALSE(model.collapsed()) << "the hand's choice holds while the window stays small";
  // This crosses the fold, so the hand's choice is dropped. The sidebar stays open only because
  // the window's own answer at 1280 is open too.
  model.setWorkspaceWidth(1280);
  EXPECT_FALSE(model.collapsed());
  model.toggleCollapsed();
  EXPECT_TRUE(model.collapsed()) << "folded by hand on a wide window";
  // Two crossings: 1024 folds what is already folded, then 1280 opens it although the last choice
  // by hand on a wide window was to fold.
  model.setWorkspaceWidth(1024);
  model.setWorkspaceWidth(1280);
  EXPECT_FALSE(model.collapsed()) << "widened again past the fold, the window decides";
  // Three real changes: opened by hand at 1024, folded by hand at 1280, and opened by the window
  // on the way back to 1280.
  EXPECT_GE(changes.count(), 3);
}

TEST_F(ShellModelTest, GatesFollowTheWatchedValues) {
  set(world.standing, std::optional<MemberStanding>(MemberStanding::awaitingApproval));
  // Each value is put right again before the next one goes wrong, so the gate that shows can come
  // only from the newest change.
  EXPECT_EQ(model.gate(), AppShellModel::StandingGate);
  set(world.standing, std::optional<MemberStanding>(MemberStanding::working));
  set(world.till, TillAccess(TillWaiting{}));
  EXPECT_EQ(model.gate(), AppShellModel::TillWaitingGate);
  EXPECT_EQ(model.loadingMessage(), QStringLiteral("Opening sales records..."));
  set(world.till, TillAccess(TillOpen{}));
  set(world.hours, OpeningHours(OpeningHoursMissing{}));
  EXPECT_EQ(model.gate(), AppShellModel::StoreHoursRequiredGate);
  set(world.hours, OpeningHours(OpeningHoursKnown{testing::tenToTenHours()}));
  set(world.notice, AsyncValue<RecordsNotice>::data(RecordsNotice::required));
  EXPECT_EQ(model.gate(), AppShellModel::RecordsNoticeGate);
  EXPECT_FALSE(model.viewerIsOwner()) << "the notice is shown to staff without the accept action";
  set(world.notice, AsyncValue<RecordsNotice>::data(RecordsNotice::accepted));
  set(world.member, AsyncValue<MaybeMember>::loading());
  EXPECT_EQ(model.gate(), AppShellModel::LoadingRestaurantGate);
  EXPECT_EQ(model.loadingMessage(), QStringLiteral("Loading your restaurant..."));
  EXPECT_TRUE(model.loadingOwnRetry());
}

TEST_F(ShellModelTest, ForcedCashOutLeavesOnceWithoutAsking) {
  // dirty stays true to the end. When any() answers false later, the shell has dropped the draft's
  // registration; the draft was not saved.
  bool dirty = true;
  container->read(unsavedDraftsProvider)->registerDraft(UnsavedDraft::menuCategory, {&dirty, [&] { return dirty; }});
  set(world.today, ShellToday{.openDayId = "2026-12-14", .cashOut = CashOutDue::force});
  EXPECT_EQ(router.path(), QStringLiteral("/cash-out"));
  EXPECT_FALSE(container->read(unsavedDraftsProvider)->any({UnsavedDraft::menuCategory}));
  // The person may go back to History; the dashboard sends them again.
  router.goForced("/history");
  settle();
  EXPECT_EQ(router.path(), QStringLiteral("/history"));
  // Arriving at the dashboard is what sends the person on again. The cash-out is still due, yet
  // settling on History did not move them.
  router.goForced("/dashboard");
  settle();
  EXPECT_EQ(router.path(), QStringLiteral("/cash-out"));
}

TEST_F(ShellModelTest, LostPermissionTurnsAwayWithItsToast) {
  // goForced gets onto the page although this member may not use it; the shell turns them away
  // once the posted work runs.
  router.goForced("/receipt-layout");
  settle();
  EXPECT_EQ(router.path(), QStringLiteral("/settings"));
  EXPECT_EQ(toasts, QStringList{"You can't change the receipt layout any more. Ask the owner."});
  // The sidebar hides nothing: no entry needs a switch.
  EXPECT_EQ(model.sidebarEntries()->rows().size(), 8u);
}

TEST_F(ShellModelTest, DeletedUserDocumentSignsOutAndWorkingStandingRestarts) {
  // The model does neither by itself: it signals, and the tests count the signals.
  QSignalSpy signOut(&model, &AppShellModel::signOutNeeded);
  QSignalSpy restart(&model, &AppShellModel::restartNeeded);
  set(world.standing, std::optional<MemberStanding>(MemberStanding::inactive));
  // Losing the working standing shows a gate but asks for no restart; only the way back from a
  // known standing does.
  EXPECT_EQ(restart.count(), 0);
  set(world.standing, std::optional<MemberStanding>(MemberStanding::working));
  EXPECT_EQ(restart.count(), 1);
  // Unknown to working is the first decision, not a turn.
  set(world.standing, std::optional<MemberStanding>());
  set(world.standing, std::optional<MemberStanding>(MemberStanding::working));
  EXPECT_EQ(restart.count(), 1);

  // None of the standing changes above signs anyone out. That takes a user document that arrives
  // as missing, which the next line sends.
  EXPECT_EQ(signOut.count(), 0);
  world.userDocs.add(std::nullopt);
  settle();
  EXPECT_EQ(signOut.count(), 1);
}

TEST_F(ShellModelTest, RecordsSaveEndAndSalesFileNoticesBecomeToasts) {
  set(world.recordsSave, RecordsSaveState{.saving = true});
  set(world.recordsSave, RecordsSaveState{.outcomeDestination = QStringLiteral("Documents \u203A Quorvel Sales Data")});
  set(world.recordsSave, RecordsSaveState{.saving = true});
  set(world.recordsSave, RecordsSaveState{.errorText = QStringLiteral("Couldn't save sales.")});
  auto notices = container->read(salesFileNoticesProvider.notifier());
  // Three notices are told before anything settles. They must queue and come out in order, not
  // overwrite one another, and the provider must be empty afterwards so that none is shown twice.
  notices->tell("First notice.");
  notices->tell("Second notice.");
  notices->tell("Third notice.");
  settle();
  EXPECT_EQ(toasts, (QStringList{"Sales saved to Documents \u203A Quorvel Sales Data.", "Couldn't save sales.",
                                 "First notice.", "Second notice.", "Third notice."}));
  EXPECT_TRUE(container->read(salesFileNoticesProvider).isEmpty());
}

TEST_F(ShellModelTest, BannersAndAlertsOnTheFrame) {
  set(world.unsavedDays, std::vector<std::string>{"2026-12-10", "2026-12-11"});
  set(world.today, ShellToday{.openDayId = "2026-12-14", .cashOut = CashOutDue::ask});
  // A reference into the model's own rows, which is why the banner's text is checked before the
  // action changes anything.
  const std::vector<BannerSpec>& banners = model.banners()->rows();
  QStringList ids;
  for (const BannerSpec& banner : banners) ids << banner.id;
  ASSERT_EQ(ids, (QStringList{"unsaved-days", "cash-out"}));
  // The day comes from the id: 2026-12-14 is a Monday, hence Mon 14 Dec. With ask instead of force
  // the shell stays where it is and offers the banner.
  EXPECT_EQ(banners[1].message, QStringLiteral("Mon 14 Dec's business day is over and hasn't been cashed out."));
  model.bannerAction(QStringLiteral("cash-out"));
  settle();
  EXPECT_EQ(router.path(), QStringLiteral("/cash-out"));

  int retried = 0;
  // This alert has a retry and no label, so its button reads Try Again; the routed one brings its
  // own label. Both the error and the warning count towards the badge, which makes 2.
  AppAlert failing;
  failing.id = "tickets-not-printed-unreadable";
  failing.severity = AppAlertSeverity::error;
  failing.title = "Couldn't check old kitchen tickets";
  failing.retry = [&] { ++retried; };
  AppAlert routed;
  routed.id = "tickets-waiting";
  routed.severity = AppAlertSeverity::warning;
  routed.title = "2 kitchen tickets waiting";
  routed.actionLabel = "Open Settings";
  routed.actionRoute = "/settings";
  set(world.alerts, AppAlerts{failing, routed});
  EXPECT_EQ(model.bellBadge(), 2);
  EXPECT_EQ(model.bellTooltip(), QStringLiteral("Notifications: 2 need attention"));
  ASSERT_EQ(model.alerts()->rows().size(), 2u);
  EXPECT_EQ(model.alerts()->rows()[0].buttonLabel, QStringLiteral("Try Again"));
  EXPECT_EQ(model.alerts()->rows()[1].buttonLabel, QStringLiteral("Open Settings"));
  EXPECT_FALSE(model.alertAction("tickets-not-printed-unreadable"));  // the panel stays open
  // No settle comes before this check: the retry runs inside alertAction, while a route change
  // waits for a later turn.
  EXPECT_EQ(retried, 1);
  // A routed alert closes the panel first; the move follows.
  EXPECT_TRUE(model.alertAction("tickets-waiting"));
  EXPECT_EQ(router.path(), QStringLiteral("/cash-out"));
  settle();
  EXPECT_EQ(router.path(), QStringLiteral("/settings"));
}

TEST_F(ShellModelTest, LeaveTrainingRunsOnceAndWaitsDisabled) {
  // Looks the banner up afresh and returns a copy, so no caller holds a reference to a row that a
  // later recompute may replace.
  auto trainingBanner = [this]() -> std::optional<BannerSpec> {
    for (const BannerSpec& banner : model.banners()->rows())
      if (banner.id == QStringLiteral("training")) return banner;
    return std::nullopt;
  };
  EXPECT_FALSE(trainingBanner());
  set(world.training, true);
  ASSERT_TRUE(trainingBanner());
  EXPECT_EQ(trainingBanner()->actionLabel, QStringLiteral("Leave Training"));
  EXPECT_TRUE(trainingBanner()->actionEnabled);
  // Keeps the leave unfinished until the test completes it, which gives time for the second press
  // and a look at the disabled banner.
  world.leaveGate = std::make_shared<Completer<bool>>();
  // Starts watching the list before the press, so a row removed and inserted again, rather than
  // changed in place, would be noticed.
  testing::ListEdits edits(model.banners());
  model.bannerAction(QStringLiteral("training"));
  model.bannerAction(QStringLiteral("training"));  // a second press while it runs
  settle();
  EXPECT_EQ(world.trainingLeaves, 1);
  ASSERT_TRUE(trainingBanner());
  EXPECT_FALSE(trainingBanner()->actionEnabled);
  EXPECT_FALSE(edits.reshaped()) << "the banner is disabled in place";
  world.leaveGate->complete(true);
  settle();
  EXPECT_FALSE(trainingBanner()) << "training is off";
  EXPECT_EQ(world.trainingLeaves, 1);
}

TEST_F(ShellModelTest, AShellThatHasGoneDoesNothingAfterTheFrame) {
  // A second shell on the fixture's router and container, so both see the same forced cash-out.
  auto gone = std::make_unique<AppShellModel>();
  gone->setRouter(&router);
  gone->useContainer(container.get());
  set(world.today, ShellToday{.openDayId = "2026-12-14", .cashOut = CashOutDue::force});
  // Destroyed without setRouter(nullptr) first: its destructor alone has to end its ties to the
  // router and the container.
  gone.reset();
  settle();
  // The fixture's own shell still moved; the one that went did not crash.
  EXPECT_EQ(router.path(), QStringLiteral("/cash-out"));
}

// A restart retires the container and destroys it on a later turn, while the old shell may
// still have a recompute posted: that recompute finds no container and does nothing.
TEST_F(ShellModelTest, AContainerDestroyedUnderTheShellIsNotTouchedAgain) {
  auto retiring = std::make_unique<ProviderContainer>(world.overrides());
  world.ready(*retiring);
  AppShellModel old;
  old.setRouter(&router);
  old.useContainer(retiring.get());
  settle();
  // A route change posts the old shell's recompute; the container goes before it runs.
  router.goForced("/tables");
  // Nothing settles between the route change and this disposal, so the recompute is still posted
  // when its container disappears.
  retiring->dispose();
  retiring.reset();
  settle();
  // An action pressed on the old shell must also cope with having no container.
  old.bannerAction(QStringLiteral("training"));
  old.setRouter(nullptr);
  EXPECT_EQ(router.path(), QStringLiteral("/tables"));
}

// Pull to refresh over the business settings on the in-memory cloud, read by the owner's device.
class ShellRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto overrides = world.overrides();
    // Added to the world's overrides before the container is built, so the settings provider reads
    // through the owner's client and a pull has a real listener to wait for.
    overrides.push_back(cloudClientProvider.overrideWithValue(owner.client));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    world.ready(*container);
    router.setFactsSource([] { return RedirectFacts{.uid = "uid_staff", .salesRecordsOpen = true}; });
    router.goForced("/welcome");
    router.goForced("/settings");
    model = std::make_unique<AppShellModel>();
    model->setRouter(&router);
    model->useContainer(container.get());
    world.userDocument();
    // Every state of the settings from here on, as the pull sees them.
    watching = container->listen(businessSettingsProvider, [this](const AsyncValue<MaybeBusinessSettings>& next) {
      // Loading is asked first, so a value that is being read again counts as loading even if it
      // still carries earlier data or an error.
      states.push_back(next.isLoading() ? "loading" : next.hasError() ? "error" : "data");
    });
    cloud::testing::settle();
  }
  void TearDown() override {
    // A test may already have destroyed the model.
    if (model) model->setRouter(nullptr);
  }

  std::shared_ptr<cloud::DocumentStore> server = std::make_shared<cloud::DocumentStore>();
  cloud::testing::Device owner{server, cloud::testing::user("uid_owner")};
  quorvel::testing::ShellWorld world;
  std::unique_ptr<ProviderContainer> container;
  AppRouter router;
  std::unique_ptr<AppShellModel> model;
  std::vector<std::string> states;
  // Declared last and so destroyed first: the listener writes to states and must end before that
  // vector does.
  ProviderSubscription watching;
};

TEST_F(ShellRefreshTest, APullReadsTheSettingsAgainAndEndsWithTheRead) {
  ASSERT_EQ(container->read(businessSettingsProvider).kind(), AsyncKind::data);
  QSignalSpy turns(model.get(), &AppShellModel::refreshingChanged);
  states.clear();  // what the first read told the watcher is not the pull's
  model->refresh();
  // refreshing turns true inside the call, before any read has been answered.
  EXPECT_TRUE(model->refreshing());
  model->refresh();  // a second pull while the first runs joins it
  // One change so far, for the start. The joined pull adds none, so the end brings the count to
  // exactly two.
  EXPECT_EQ(turns.count(), 1);
  cloud::testing::settle();
  EXPECT_FALSE(model->refreshing());
  EXPECT_EQ(turns.count(), 2);
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states.front(), "loading") << "the settings were read again";
  EXPECT_EQ(states.back(), "data");

  // And again, from the start.
  states.clear();
  // Shows that the first pull left nothing behind that would make this one join a read already
  // over.
  model->refresh();
  EXPECT_TRUE(model->refreshing());
  cloud::testing::settle();
  EXPECT_FALSE(model->refreshing());
  EXPECT_EQ(states.front(), "loading");
}

// The refusal is the settings' own failure: the pull ends on it rather than spinning on.
TEST_F(ShellRefreshTest, ARefusedReadEndsThePullWithTheRefusal) {
  model->refresh();
  // Refused after the pull began but before anything settles, so the failure meets a read that is
  // under way.
  server->refuseListeners(cloud::ResourcePath::parse("businesses/uid_owner/settings"));
  cloud::testing::settle();
  settle();
  EXPECT_FALSE(model->refreshing());
  EXPECT_EQ(states.back(), "error");
}

TEST_F(ShellRefreshTest, AShellGoneDuringThePullIsNotTouched) {
  model->refresh();
  // The shell goes while its read is unanswered; whatever the read does on finishing must not
  // reach it.
  model->setRouter(nullptr);
  model.reset();
  cloud::testing::settle();
  settle();
  // The read went on for the container's other listeners.
  EXPECT_EQ(states.back(), "data");
  // A container disposed under a pull ends it without touching the settings again.
  model = std::make_unique<AppShellModel>();
  model->setRouter(&router);
  model->useContainer(container.get());
  container->dispose();
  model->refresh();
  // Checked without settling: with its container disposed, the pull must already be over when
  // refresh returns.
  EXPECT_FALSE(model->refreshing());
}

TEST(WorkspaceLoadingView, StallsAfterFifteenSecondsAndRetries) {
  ScopedVirtualClock clock;
  quorvel::testing::ShellWorld world;
  ProviderContainer container(world.overrides());
  // Keeps the user's document provider listened to, so a retry builds it again at once and
  // userDocBuilds can show it.
  auto subscription = container.listen(currentUserDocProvider, [](const auto&) {});
  WorkspaceLoadingModel loading;
  loading.setContainer(&container);
  loading.setMessage(QStringLiteral("Loading your restaurant..."));
  loading.start();
  EXPECT_FALSE(loading.panel());
  clock->advance(std::chrono::seconds(14));
  EXPECT_FALSE(loading.stalled());
  // The fifteenth second is the limit itself: 14 is not stalled, 14 + 1 = 15 is.
  clock->advance(std::chrono::seconds(1));
  EXPECT_TRUE(loading.stalled());
  EXPECT_EQ(loading.title(), QStringLiteral("Still trying to load..."));
  EXPECT_EQ(loading.icon(), QStringLiteral("cloud_off"));
  EXPECT_EQ(loading.explanation(), QStringLiteral("This is taking longer than usual. Check your network and try again."));
  EXPECT_TRUE(loading.offersTryAgain());
  const int before = world.userDocBuilds;
  loading.tryAgain();
  quorvel::testing::settle();
  EXPECT_FALSE(loading.stalled());
  EXPECT_GT(world.userDocBuilds, before);  // its own retry reads the user's document again
  // The retry starts the wait again from zero, so the second stall takes another full fifteen
  // seconds.
  clock->advance(std::chrono::seconds(15));
  EXPECT_TRUE(loading.stalled());
}

TEST(WorkspaceLoadingView, PanelsByProblem) {
  ScopedVirtualClock clock;
  WorkspaceLoadingModel loading;
  loading.setStallMessage(QStringLiteral("Sales records are taking longer than usual to open. Try again, or restart the app."));
  // The retry is now handed to the owner: tryAgain emits retryRequested, and no container is set
  // here for the model to read from.
  loading.setOwnerRetries(true);
  QSignalSpy retried(&loading, &WorkspaceLoadingModel::retryRequested);
  loading.start();
  clock->advance(std::chrono::seconds(15));
  EXPECT_EQ(loading.icon(), QStringLiteral("hourglass"));
  EXPECT_EQ(loading.explanation(), loading.stallMessage());
  loading.tryAgain();
  EXPECT_EQ(retried.count(), 1);

  // A problem replaces the stall panel. Problem 1 can't be cured by trying again, so it drops that
  // button.
  loading.setProblem(1);
  EXPECT_EQ(loading.title(), QStringLiteral("No restaurant on this account"));
  EXPECT_FALSE(loading.offersTryAgain());  // only "Sign Out"
  loading.setProblem(2);
  EXPECT_EQ(loading.title(), QStringLiteral("Couldn't load your restaurant"));
  // The fallback while no error text is set. The setters below replace the title and the
  // explanation with the problem already showing, so their order does not matter.
  EXPECT_EQ(loading.explanation(), QStringLiteral("Try again."));
  loading.setErrorText(QStringLiteral("No internet connection. Check your network and try again."));
  loading.setProblemTitle(QStringLiteral("Couldn't load settings"));
  EXPECT_EQ(loading.title(), QStringLiteral("Couldn't load settings"));
  EXPECT_EQ(loading.explanation(), QStringLiteral("No internet connection. Check your network and try again."));
}

}  // namespace
}  // namespace quorvel
