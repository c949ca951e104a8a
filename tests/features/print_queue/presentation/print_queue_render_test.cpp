// The print queue screen offscreen with a ticket in every state, and empty: any QML warning fails
// the test, and a screenshot of each goes to the test output folder (print_queue_<shot>_<width>.png).
#include "core/data/business/business_settings_provider.h"
#include "core/platform/clock.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/providers.h"
#include "features/orders/providers/order_providers.h"
#include "features/printing/models/print_station_settings.h"
#include "print_queue_fixtures.h"
#include "shared/widgets/provider_scope.h"
#include "support/sample_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct Shot {
  const char* name;
  // True fills the queue with the fixture's six tickets; false leaves it known but empty.
  bool jobs;
  int width;
  int height = 720;  // a tall shot shows every card at once
};

class PrintQueueRender : public ::testing::TestWithParam<Shot> {};

// Replaces the preferences, the queue and the settings with fixed values, so the picture depends
// only on the shot.
TEST_P(PrintQueueRender, RendersWithoutWarningsAndSavesAScreenshot) {
  const Shot& shot = GetParam();
  // The preferences file lives in this folder, which is removed when the test ends. Being declared
  // first, it outlasts everything that uses the file.
  QTemporaryDir dir;
  auto preferences = std::make_shared<DevicePreferences>(dir.filePath("prefs.json"));
  preferences->setBool(print_station_keys::enabled, true);
  preferences->setBool(print_station_keys::isThermalNetwork, true);
  preferences->setString(print_station_keys::printerAddress, "10.0.0.9");
  preferences->setString(print_station_keys::printerName, "Kitchen printer");
  ProviderContainer container({
      devicePreferencesProvider.overrideWithValue(preferences),
      printQueueProvider.overrideWithValue(AsyncValue<std::vector<OrderModel>>::data(
          shot.jobs ? testing::queueInEveryState() : std::vector<OrderModel>{})),
      knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(testing::queueSettings())),
  });
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(testing::sampleWindowQml(shot.width, shot.height, "PrintQueueScreen { anchors.fill: parent }", {QStringLiteral("Quorvel.PrintQueue")}).toUtf8(),
                    QUrl(QStringLiteral("file:///print_queue/%1.qml").arg(shot.name)));
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  // Must come between beginCreate and completeCreate, so the screen finds its container when it
  // completes.
  provider_scope::install(*window, [&container] { return &container; });
  component.completeCreate();
  // Lets the event loop run so the screen is laid out and drawn before the picture is taken.
  QTest::qWait(400);
  quorvel::testing::saveRenderShot(window, QStringLiteral("print_queue_%1_%2.png").arg(shot.name).arg(shot.width));
  // Takes the window down while the engine and the container are still there.
  root.reset();
}

// The height appears in neither the test name nor the file name. The tall shot is also 400 wide,
// so it needs a name of its own to keep from clashing with EveryState.
INSTANTIATE_TEST_SUITE_P(Screens, PrintQueueRender,
                         ::testing::Values(Shot{"EveryState", true, 1280}, Shot{"EveryState", true, 400},
                                           Shot{"Empty", false, 1280}, Shot{"Empty", false, 400},
                                           Shot{"EveryStateFull", true, 400, 2000}),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                           // Gives names such as EveryState_400. GoogleTest needs them to be
                           // unique and made of letters, digits and underscores.
                           return std::string(info.param.name) + "_" + std::to_string(info.param.width);
                         });

}  // namespace
}  // namespace quorvel
