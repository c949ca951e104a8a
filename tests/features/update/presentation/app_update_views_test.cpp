// The update banner and the update gate, driven by a fixed update state in a real window: their
// texts, their actions (the installer refuses on this build and says so in a toast), and
// screenshots at 1280 and 599 wide. Any QML warning fails.
#include "core/data/business/business_scope.h"
#include "core/data/sales/records_export_run.h"
#include "core/errors/exceptions.h"
#include "core/routes/app_routes.h"
#include "core/update/app_update_provider.h"
#include "features/update/presentation/app_update_banner_model.h"
#include "features/update/presentation/forced_update_model.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"
#include "shared/widgets/recording_sink.h"
#include "support/app_update_fixtures.h"
#include "support/member_fixtures.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

using testing::appUpdateFixedAt;

// The build number tells releases apart here; the tests expect the version text v2.3.0 for builds
// 22 and 30 alike.
AppRelease release(std::int64_t build) { return testing::offeredRelease(build); }

// The person looking at the window. The default is a staff member whose uid differs from the
// business id "uid_owner", with an active record. The member has two empty states: no value means
// still loading, while MaybeMember() means loaded and no record found.
struct Who {
  std::optional<std::string> uid = "uid_staff";
  std::optional<MaybeMember> member = MaybeMember(testing::memberWith(false, "active"));  // none: loading
};

// Each call of show builds a new container and window. A test that shows more than one state must
// call TearDown between them, so that the old window is gone before its container is replaced.
class UpdateViews : public ::testing::Test {
 protected:
  void show(AppUpdateState state, Who who = {}, int width = 1280) {
    std::vector<ProviderOverride> overrides = {
        appUpdateFixedAt(state),
        currentBusinessIdProvider.overrideWithValue("uid_owner"),
        signedInUidProvider.overrideWithValue(who.uid),
        currentMemberProvider.overrideWith([who](Ref) {
          // A stream that never emits keeps the member provider in its loading state for as long
          // as the test runs.
          return who.member ? Stream<MaybeMember>::value(*who.member) : Stream<MaybeMember>::never();
        }),
    };
    // An empty function adds no override, so the container's own export provider stays in use.
    if (exportAll_) overrides.push_back(recordsExportAllProvider.overrideWithValue(exportAll_));
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    engine_.addImportPath(QStringLiteral("qrc:/"));
    // Must be set before the component is created, because the QML below binds the gate's router
    // to this name.
    engine_.rootContext()->setContextProperty(QStringLiteral("testRouter"), &router_);
    QQmlComponent component(&engine_);
    component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.Update\n"
                                     "ApplicationWindow { width: %1; height: 720; visible: true\n"
                                     " color: AppTheme.pageBackground; font: AppTheme.bodyFont\n"
                                     " Column { anchors.fill: parent\n"
                                     "  AppUpdateBanner { objectName: 'banner'; width: parent.width }\n"
                                     "  ForcedUpdateScreen { objectName: 'gate'; width: parent.width; height: 600;\n"
                                     "   router: testRouter } }\n"
                                     " AppToastLayer { objectName: 'toasts' }\n}\n")
                          .arg(width)
                          .toUtf8(),
                      QUrl(QStringLiteral("file:///update_views.qml")));
    // Creation is split in two so that the provider scope can be installed on the window before
    // completeCreate finishes the items. In one step, they would complete without a container to
    // read from.
    std::unique_ptr<QObject> root(component.beginCreate(engine_.rootContext()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    window_.reset(qobject_cast<QQuickWindow*>(root.release()));
    // The window keeps only a plain pointer to the container, so the container has to outlive the
    // window. TearDown destroys them in that order.
    ProviderContainer* scope = container_.get();
    provider_scope::install(*window_, [scope] { return scope; });
    component.completeCreate();
    banner_ = window_->findChild<AppUpdateBannerModel*>();
    gate_ = window_->findChild<ForcedUpdateModel*>();
    toasts_ = window_->findChild<ToastOverlay*>(QStringLiteral("toasts"));
    ASSERT_TRUE(banner_ && gate_ && toasts_);
    // Gives the event loop time to deliver the first provider values and settle the bindings
    // before a test reads the models.
    QTest::qWait(50);
  }
  void TearDown() override {
    window_.reset();
    if (container_) container_->dispose();
  }

  AppRouter router_;
  RecordsExportAll exportAll_;  // none: the container's own
  std::unique_ptr<ProviderContainer> container_;
  // Declared before the window so that it is destroyed after it, since QML objects must not
  // outlive their engine.
  QQmlEngine engine_;
  std::unique_ptr<QQuickWindow> window_;
  // These three point at objects inside the window. They are no longer valid after TearDown, until
  // the next show sets them again.
  AppUpdateBannerModel* banner_ = nullptr;
  ForcedUpdateModel* gate_ = nullptr;
  ToastOverlay* toasts_ = nullptr;
};

TEST_F(UpdateViews, NothingShowsWhileTheStateIsUnknown) {
  show(appUpdateUnknown);
  EXPECT_FALSE(banner_->shows());
  EXPECT_FALSE(gate_->required());
  EXPECT_FALSE(window_->findChild<QQuickItem*>(QStringLiteral("banner"))->isVisible());
  // Called on the models directly, as the hidden items offer nothing to tap. A toast that must not
  // appear can't be waited for, so a fixed pause stands in before the check.
  banner_->update();
  gate_->update();
  QTest::qWait(50);
  EXPECT_FALSE(toasts_->hasToast()) << "an update action ran with nothing offered";
}

TEST_F(UpdateViews, TheBannerOffersTheReleaseAndUpdateSaysPackagesAreAndroidOnly) {
  show(AppUpdateAvailable{release(22)});
  EXPECT_TRUE(banner_->shows());
  EXPECT_EQ(banner_->message(), "Quorvel v2.3.0 is available.");
  EXPECT_EQ(banner_->actionLabel(), "Update");
  EXPECT_FALSE(gate_->required());
  banner_->update();
  EXPECT_TRUE(QTest::qWaitFor([&] { return toasts_->hasToast(); }, 2000));
  EXPECT_EQ(toasts_->text(), "APK install is Android-only.");
  // Dismissed, it stays hidden for this build, in this container.
  banner_->dismiss();
  EXPECT_FALSE(banner_->shows());
  // The dismissal is kept as the build number 22 rather than as a flag, which is what lets a later
  // build show again.
  EXPECT_EQ(container_->read(dismissedUpdateBuildProvider), std::optional<std::int64_t>(22));
}

TEST_F(UpdateViews, AnotherBuildBringsADismissedBannerBack) {
  show(AppUpdateAvailable{release(23)});
  // Dismissing 22 does not match the offered 23, so the banner stays; dismissing 23 does match and
  // hides it.
  container_->read(dismissedUpdateBuildProvider.notifier())->dismiss(22);
  EXPECT_TRUE(banner_->shows());
  container_->read(dismissedUpdateBuildProvider.notifier())->dismiss(23);
  EXPECT_FALSE(banner_->shows());
}

TEST_F(UpdateViews, TheGateKeepsTheRecordsForThoseWhoCanReachThem) {
  struct Case {
    const char* what;
    Who who;
    bool reachable;
  };
  // The owner is known by a uid equal to the business id, so the records are reachable without a
  // member record and even while it loads. Anyone else needs a loaded record: "uid_staff" with
  // none, or with one still loading, is kept out.
  const Case cases[] = {
      {"staff member", {}, true},
      {"owner without a member record", {.uid = "uid_owner", .member = MaybeMember()}, true},
      {"owner while the member loads", {.uid = "uid_owner", .member = std::nullopt}, true},
      {"no member record", {.uid = "uid_staff", .member = MaybeMember()}, false},
      {"member still loading", {.uid = "uid_staff", .member = std::nullopt}, false},
  };
  for (const Case& c : cases) {
    show(AppUpdateRequired{release(30)}, c.who);
    EXPECT_TRUE(gate_->required()) << c.what;
    EXPECT_EQ(gate_->title(), "Update required");
    EXPECT_EQ(gate_->message(), "This version of Quorvel is out of date. Update to v2.3.0 to continue.") << c.what;
    EXPECT_EQ(gate_->recordsReachable(), c.reachable) << c.what;
    EXPECT_EQ(gate_->recordsLine(), c.reachable ? "Your sales records are still available." : "") << c.what;
    EXPECT_FALSE(banner_->shows()) << c.what;
    // Ends this case's window and container before the next show; gtest calls it once more after
    // the test.
    TearDown();
  }
}

TEST_F(UpdateViews, TheGateActions) {
  router_.setFactsSource([] { return RedirectFacts{.uid = "uid_staff", .salesRecordsOpen = true}; });
  // Starting somewhere else makes the later check for /records prove that the gate really moved
  // the router.
  router_.goForced("/dashboard");
  show(AppUpdateRequired{release(30)});
  gate_->update();
  EXPECT_TRUE(QTest::qWaitFor([&] { return toasts_->hasToast(); }, 2000));
  EXPECT_EQ(toasts_->text(), "APK install is Android-only.");
  gate_->viewRecords();
  EXPECT_TRUE(QTest::qWaitFor([&] { return router_.locationText().startsWith("/records"); }, 2000))
      << router_.locationText().toStdString();
}

// Export Sales Records runs the export of every day through the container, once per tap, and
// says how it ended; a person who can't reach the records exports nothing.
TEST_F(UpdateViews, TheGateExportsEveryDay) {
  struct Case {
    const char* what;
    std::function<void()> outcome;  // raises the export's failure; none: it succeeds
    bool seam = true;               // false: a container without the records export
    Who who = {};
    // Null means the tap must do nothing at all: no toast and no run.
    const char* toast;
  };
  const Case cases[] = {
      {"exported", {}, true, {}, "Sales exported to Documents \u203a Quorvel Sales Data."},
      {"a friendly failure keeps its words", [] { throw FriendlyMessageException("Documents is full."); }, true, {},
       "Documents is full."},
      {"any other failure", [] { throw std::runtime_error("disk I/O error"); }, true, {},
       "Couldn't export sales. Try again."},
      {"no records export in the container", {}, false, {}, "Couldn't export sales. Try again."},
      {"records out of reach", {}, true, {.uid = "uid_staff", .member = MaybeMember()}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sink for each case, so a report from one can't satisfy or spoil the check of the next.
    testing::InstalledRecordingSink reports;
    int runs = 0;
    // The fixture's function carries over between cases, and show overrides the provider whenever
    // it is set, so it must be emptied for the case without an export.
    exportAll_ = nullptr;
    if (c.seam) {
      exportAll_ = [&runs, outcome = c.outcome]() -> QCoro::Task<void> {
        // Counted before the outcome is raised, so a failing export still counts as one run. The
        // co_return makes this a coroutine, so the exception surfaces where the task is awaited
        // rather than at the call.
        ++runs;
        if (outcome) outcome();
        co_return;
      };
    }
    show(AppUpdateRequired{release(30)}, c.who);
    gate_->exportRecords();
    if (c.toast) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return toasts_->hasToast(); }, 2000));
      EXPECT_EQ(toasts_->text(), QString::fromUtf8(c.toast));
      EXPECT_EQ(runs, c.seam ? 1 : 0);
    } else {
      QTest::qWait(50);
      EXPECT_FALSE(toasts_->hasToast());
      EXPECT_EQ(runs, 0);
    }
    // The export reports its own failure; the gate adds no second report.
    EXPECT_EQ(reports->contexts.contains("export records"), !c.seam);
    TearDown();
  }
  // The last function still refers to a run counter local to the loop, so it is dropped here
  // rather than left in the fixture.
  exportAll_ = nullptr;
}

TEST_F(UpdateViews, RenderWithoutWarnings) {
  for (int width : {1280, 599}) {
    // The pair covers the gate with and without its records line; the banner is drawn for both
    // people as well.
    for (const auto& [name, who] : {std::pair<const char*, Who>{"records", Who{}},
                                    std::pair<const char*, Who>{"no_records", Who{.member = MaybeMember()}}}) {
      show(AppUpdateAvailable{release(22)}, who, width);
      // A longer pause than in show, so the window has drawn its settled state before the picture
      // is taken.
      QTest::qWait(300);
      quorvel::testing::saveRenderShot(window_.get(), QStringLiteral("update_banner_%1.png").arg(width));
      TearDown();
      show(AppUpdateRequired{release(30)}, who, width);
      QTest::qWait(300);
      quorvel::testing::saveRenderShot(window_.get(), QStringLiteral("update_gate_%1_%2.png").arg(QString::fromUtf8(name)).arg(width));
      TearDown();
    }
  }
}

}  // namespace
}  // namespace quorvel
