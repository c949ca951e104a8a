// The header's battery against a real D-Bus: a private system bus with UPower's mock on it.
// Its look follows the display device's level and state through PropertiesChanged; a machine
// without a battery or without the service shows nothing and reports nothing; the shell's
// header shows it on a wide window.
#include "core/data/firestore/recording_crash_sink.h"
#include "core/platform/battery_service_provider.h"
#include "core/platform/clock.h"
#include "features/shell/presentation/header_battery_model.h"
#include "shell_fixture.h"
#include "shell_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "upower_mock.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::PrivateSystemBus;

constexpr QRgb kRed = 0xFFDC2626;
constexpr QRgb kGreen = 0xFF15803D;
constexpr QRgb kGrey = 0xFF6B7280;

class HeaderBatteryOnUPower : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::dbusmockInstalled()) GTEST_SKIP() << "python3-dbusmock is not installed";
    bus_ = std::make_unique<PrivateSystemBus>();
    ASSERT_TRUE(bus_->connected()) << "the private bus did not start";
  }
  // A header battery over `service`, in its own container.
  std::unique_ptr<HeaderBatteryModel> batteryOver(std::shared_ptr<BatteryService> service) {
    container_ = std::make_unique<ProviderContainer>(
        std::vector<ProviderOverride>{batteryServiceProvider.overrideWithValue(std::move(service))});
    auto model = std::make_unique<HeaderBatteryModel>();
    model->start(*container_);
    return model;
  }
  static bool lookIs(const HeaderBatteryModel& model, QRgb colour, const char* icon, const char* text) {
    return model.shown() && model.colour().rgba() == colour && model.icon() == QString::fromUtf8(icon) &&
           model.text() == QString::fromUtf8(text);
  }
  static void waitUntil(const std::function<bool()>& until) { PrivateSystemBus::waitFor(until, 8000); }

  testing::ScopedRecordingSink reports_;
  std::unique_ptr<PrivateSystemBus> bus_;
  std::unique_ptr<ProviderContainer> container_;
};

TEST_F(HeaderBatteryOnUPower, FollowsTheDisplayDeviceUntilItsBatteryIsRemoved) {
  ASSERT_TRUE(bus_->startUPower());
  bus_->battery(15, 2);
  auto battery = batteryOver(BatteryService::upower(bus_->bus()));
  waitUntil([&] { return lookIs(*battery, kRed, "battery_1_bar", "15%"); });
  EXPECT_TRUE(lookIs(*battery, kRed, "battery_1_bar", "15%")) << "15 % discharging is low: " << battery->icon().toStdString();

  bus_->display({{QStringLiteral("State"), 1u}});
  waitUntil([&] { return lookIs(*battery, kGreen, "battery_charging", "15%"); });
  EXPECT_TRUE(lookIs(*battery, kGreen, "battery_charging", "15%")) << "charging turns green";

  bus_->display({{QStringLiteral("Percentage"), 95.0}, {QStringLiteral("State"), 2u}});
  waitUntil([&] { return lookIs(*battery, kGrey, "battery", "95%"); });
  EXPECT_TRUE(lookIs(*battery, kGrey, "battery", "95%")) << "95 % shows the full battery";

  bus_->mockCall(QStringLiteral("RemoveDevice"),
                 {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/UPower/devices/mock_BAT")))});
  bus_->display({{QStringLiteral("IsPresent"), false}, {QStringLiteral("Type"), 0u}});
  waitUntil([&] { return !battery->shown(); });
  EXPECT_FALSE(battery->shown()) << "no battery left";
  EXPECT_TRUE(reports_.contexts().empty()) << "no battery is nothing to report";
}

TEST_F(HeaderBatteryOnUPower, NoBatteryNoServiceAndNoBusShowAndReportNothing) {
  ASSERT_TRUE(bus_->startUPower());  // a desktop: UPower with no battery
  auto desktop = batteryOver(BatteryService::upower(bus_->bus()));
  PrivateSystemBus::waitFor([] { return false; }, 500);
  EXPECT_FALSE(desktop->shown());
  bus_->stopUPower();

  auto noService = batteryOver(BatteryService::upower(bus_->bus()));
  PrivateSystemBus::waitFor([] { return false; }, 500);
  EXPECT_FALSE(noService->shown());

  auto noBus = batteryOver(BatteryService::upower(QDBusConnection(QStringLiteral("quorvel-no-such-bus"))));
  PrivateSystemBus::waitFor([] { return false; }, 200);
  EXPECT_FALSE(noBus->shown());
  EXPECT_TRUE(reports_.contexts().empty());
}

TEST_F(HeaderBatteryOnUPower, AFailingServiceIsReportedOnceEveryMinuteReadAfter) {
  ScopedVirtualClock clock;
  ASSERT_TRUE(bus_->startUPower());
  bus_->battery(54, 2);
  auto battery = batteryOver(BatteryService::upower(bus_->bus()));
  waitUntil([&] { return battery->shown(); });
  ASSERT_TRUE(lookIs(*battery, kGrey, "battery_4_bar", "54%"));
  // The display device goes away under the service: every read now fails with D-Bus's error.
  bus_->mockCall(QStringLiteral("RemoveObject"),
                 {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice")))});
  for (int minute = 0; minute < 3; ++minute) {
    clock->advance(std::chrono::seconds(60));
    PrivateSystemBus::waitFor([] { return false; }, 300);
  }
  EXPECT_FALSE(battery->shown());
  EXPECT_EQ(reports_.contexts(), std::vector<QString>{QStringLiteral("battery state")}) << "reported once";
}

// The shell's header on a wide window shows the battery from the mock; a narrow one does not
// build it.
TEST_F(HeaderBatteryOnUPower, TheShellHeaderShowsItOnAWideWindow) {
  ASSERT_TRUE(bus_->startUPower());
  bus_->battery(15, 2);
  for (int width : {1280, 599}) {
    testing::ShellWorld world;
    world.batteryService = BatteryService::upower(bus_->bus());
    auto container = std::make_unique<ProviderContainer>(world.overrides());
    world.ready(*container);
    AppRouter router;
    router.setFactsSource([] { return RedirectFacts{.uid = "uid_staff", .salesRecordsOpen = true}; });
    router.goForced("/welcome");
    router.goForced("/settings");
    testing::ShellWindow view;
    view.open(router, *container, width, QStringLiteral("battery"), false);
    ASSERT_NE(view.window, nullptr);
    world.userDocument();
    auto* battery = qobject_cast<HeaderBatteryModel*>(view.named("headerBattery"));
    if (width >= 600) {
      ASSERT_NE(battery, nullptr);
      // The header around it shows once the signed-in member's record is read, which a loaded
      // machine may not have done by the time the battery's first look arrives.
      QQuickItem* host = view.named("headerBatteryHost");
      waitUntil([&] { return lookIs(*battery, kRed, "battery_1_bar", "15%") && host->isVisible(); });
      EXPECT_TRUE(lookIs(*battery, kRed, "battery_1_bar", "15%"));
      EXPECT_TRUE(host->isVisible());
    } else {
      EXPECT_EQ(battery, nullptr) << "not built on a narrow window";
    }
    QTest::qWait(200);
    quorvel::testing::saveRenderShot(view.window, QStringLiteral("shell_battery_upower_%1.png").arg(width));
    view.root.reset();
    container.reset();
  }
}

}  // namespace
}  // namespace quorvel
