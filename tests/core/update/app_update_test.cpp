/*
 * Pins down how app updates behave on a build that cannot install an APK, and when the update
 * banner shows. The installer has to refuse each operation with the same message. The update state
 * is read through a provider container given a process state set up beforehand on an in-memory
 * backend. The banner rule is checked on its own, from a state and a dismissed build number.
 */
#include "core/update/android_apk_installer.h"
#include "core/update/app_update_provider.h"

#include "core/config/firebase_project.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/config/firebase_bootstrap.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quorvel;

TEST(AndroidApkInstaller, EveryOperationIsRefusedOnThisBuild) {
  const AndroidApkInstaller installer;
  const std::vector<std::function<void()>> operations = {
      [&] { installer.canRequestInstalls(); },
      [&] { installer.openInstallPermissionSettings(); },
      [&] { installer.installApk("/tmp/updates/quorvel-22.apk"); },
  };
  for (const auto& operation : operations) {
    // ADD_FAILURE records the failure without throwing, so the remaining operations are still
    // tried. An exception of another type isn't caught here and fails the test.
    try {
      operation();
      ADD_FAILURE() << "an installer operation ran";
    } catch (const UnsupportedOperationError& error) {
      EXPECT_STREQ(error.what(), "APK install is Android-only.");
    }
  }
}

TEST(AppUpdate, TheDesktopStateStaysUnknownForTheLifeOfTheContainer) {
  auto backend = cloud::CloudBackend::inMemory();
  auto process = std::make_shared<ProcessState>();
  // The same process object is handed to the container below, so the bootstrap runs first and the
  // providers read its result.
  quorvel::testing::runTask(cloud::FirebaseBootstrap::initialize(
      process, CloudProjectOptions{.projectId = "quorvel-till"},
      [backend](const CloudProjectOptions&) { return backend->connectDevice(); }));
  {
    ProviderContainer container(
        {processStateProvider.overrideWithValue(process),
         appVersionReaderProvider.overrideWithValue(
             []() -> QCoro::Task<AppVersion> { co_return AppVersion{"2.2.0", 21, "quorvel"}; })});
    EXPECT_EQ(container.read(appUpdateProvider), AppUpdateState(appUpdateUnknown));
    auto controller = container.read(appUpdateProvider.notifier());
    EXPECT_EQ(controller->manifestUrl(), hostingUrlFor("quorvel-till") + "updates/android.json");
    // rfind with position 0 can match only at the very start, so a result of 0 means the address
    // begins with https.
    EXPECT_EQ(controller->manifestUrl().rfind("https://", 0), 0u);

    // A dismissed banner is remembered for the life of the container only.
    EXPECT_EQ(container.read(dismissedUpdateBuildProvider), std::nullopt);
    container.read(dismissedUpdateBuildProvider.notifier())->dismiss(22);
    EXPECT_EQ(container.read(dismissedUpdateBuildProvider), std::optional<std::int64_t>(22));
  }
}

TEST(AppUpdate, TheBannerShowsAnAvailableReleaseUntilItsBuildIsDismissed) {
  auto release = [](std::int64_t build) {
    AppRelease offered;
    offered.versionName = "2.3.0";
    offered.buildNumber = build;
    return offered;
  };
  struct Case {
    AppUpdateState state;
    std::optional<std::int64_t> dismissed;
    bool shows;
  };
  // The offers share one version name, so only the build number tells them apart: with 22
  // dismissed, 22 stays hidden and 23 shows again.
  const std::vector<Case> cases = {
      {appUpdateUnknown, std::nullopt, false},
      {AppUpdateAvailable{release(22)}, std::nullopt, true},
      {AppUpdateAvailable{release(22)}, 22, false},
      {AppUpdateAvailable{release(23)}, 22, true},
      {AppUpdateRequired{release(22)}, std::nullopt, false},  // the gate, not the banner
  };
  for (const Case& c : cases) EXPECT_EQ(updateBannerShows(c.state, c.dismissed), c.shows) << c.state.index();
}
