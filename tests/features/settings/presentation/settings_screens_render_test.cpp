// The settings screens offscreen with fixture data: any QML warning fails the test, and a
// screenshot of each goes to the test output folder (settings_<shot>_<width>.png).
#include "core/data/business/business_scope.h"
#include "support/sample_window.h"
#include "core/data/business/business_settings_provider.h"
#include "core/providers/providers.h"
#include "features/settings/providers/print_queue_seams.h"
#include "features/shifts/models/store_hours.h"
#include "shared/widgets/provider_scope.h"
#include "support/order_fixtures.h"
#include "support/test_paths.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvel {
namespace {

enum class Fixture { completeHours, unsetDay, jobs, noJobs };

struct Sample {
  const char* name;
  Fixture fixture;
  const char* body;  // laid out against the window's width (`win.width`)
};

const Sample kSamples[] = {
    {"CardShowing280", Fixture::completeHours, R"(
        StoreHoursCard { x: 20; y: 20; width: Math.min(280, win.width - 40) })"},
    {"CardShowing600", Fixture::completeHours, R"(
        StoreHoursCard { x: 20; y: 20; width: Math.min(600, win.width - 40) })"},
    {"CardEditing280", Fixture::unsetDay, R"(
        StoreHoursCard { id: card; x: 20; y: 20; width: Math.min(280, win.width - 40)
            Component.onCompleted: card.model.save() })"},
    {"CardEditing600", Fixture::completeHours, R"(
        StoreHoursCard { id: card; x: 20; y: 20; width: Math.min(600, win.width - 40)
            Component.onCompleted: { card.model.edit(); card.model.editor.setDayOpen(3, true); card.model.save() } })"},
    {"TimePicker", Fixture::completeHours, R"(
        TimeOfDayPicker { parent: win.contentItem; helpText: "OPENS AT"; startMinutes: 1290
            Component.onCompleted: Qt.callLater(open) })"},
    {"BusinessEditor", Fixture::completeHours, R"(
        BusinessSettingsEditor { parent: win.contentItem; Component.onCompleted: Qt.callLater(open) })"},
    {"PrintQueueJobs", Fixture::jobs, R"(
        PrintQueuePanel { x: 20; y: 20; width: Math.min(720, win.width - 40); height: 480 })"},
    {"PrintQueueEmpty", Fixture::noJobs, R"(
        PrintQueuePanel { x: 20; y: 20; width: Math.min(720, win.width - 40); height: 480 })"},
    {"ReceiptPreview", Fixture::jobs, R"(
        PrintQueuePanel { id: queue; x: 20; y: 20; width: Math.min(720, win.width - 40); height: 480
            Component.onCompleted: Qt.callLater(function() { queue.model.openPreview(1) }) })"},
};

const int kWidths[] = {1280, 400};
constexpr int kHeight = 720;

BusinessSettings canada(StoreHours hours) {
  BusinessSettings settings;
  settings.countryCode = "CA";
  settings.countryName = "Canada";
  settings.provinceCode = "ON";
  settings.provinceName = "Ontario";
  settings.currencyCode = "CAD";
  settings.currencySymbol = "$";
  settings.taxRate = 0.13;
  settings.bagFeePerBag = 0.25;
  settings.storeHours = std::move(hours);
  return settings;
}

StoreHours fixtureHours(Fixture fixture) {
  std::map<int, OpeningPeriod> periods{{1, {540, 1320}}, {2, {540, 1320}}, {5, {1080, 120}}, {6, {600, 600}}};
  if (fixture == Fixture::unsetDay) return StoreHours(periods, {7});
  return StoreHours(periods);
}

std::vector<OrderModel> fixtureJobs() {
  using testing::OrderLine;
  const Instant noon = Instant::fromMicrosSinceEpoch(1'767'355'200'000'000);
  std::vector<OrderModel> jobs;
  OrderModel table = testing::submittedTableOrder("o1", "Window 4", noon, "u1", "Sam",
                                                  {OrderLine{"Tomato Soup", "Starters", 2, 4.5, {testing::selectedOption("Size", "Large", 1)}, "no croutons"},
                                                   OrderLine{"Lemonade", "Drinks", 1, 2.75}});
  table.sessionId = "session_12";
  table.tableLocation = "Front room";
  table.printStatus = OrderPrintStatus::printed;
  jobs.push_back(table);
  OrderModel delivery = testing::submittedTableOrder("o2", "", noon.plus(std::chrono::minutes(5)), "u1", "Sam",
                                                     {OrderLine{"Margherita <b>Pizza</b>", "Mains", 1, 11}});
  delivery.tableId = "takeout";
  delivery.takeoutType = TakeoutType::delivery;
  delivery.customerName = "Ann Lee";
  delivery.customerPhone = "0123 456";
  delivery.deliveryAddress = "1 High Street";
  delivery.deliveryFee = 3;
  delivery.bagCount = 1;
  delivery.bagFee = 0.25;
  delivery.taxRate = 0.13;
  delivery.note = "Ring twice";
  jobs.push_back(delivery);
  OrderModel failed = testing::submittedTableOrder("o3", "Patio 2", noon.plus(std::chrono::minutes(9)), "u1", "Sam",
                                                   {OrderLine{"Fries", "Sides", 3, 3.5}});
  failed.printStatus = OrderPrintStatus::failed;
  jobs.push_back(failed);
  return jobs;
}

std::vector<ProviderOverride> overridesFor(Fixture fixture) {
  const BusinessSettings settings = canada(fixtureHours(fixture));
  return {businessSettingsProvider.overrideWithValue(AsyncValue<MaybeBusinessSettings>::data(settings)),
          knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(settings)),
          currentBusinessNameProvider.overrideWithValue(AsyncValue<std::string>::data("The Olive Tree")),
          panelPrintingSwitchProvider.overrideWithValue(AsyncValue<bool>::data(true)),
          panelPrintStationReadyProvider.overrideWithValue(AsyncValue<bool>::data(fixture == Fixture::jobs)),
          panelPrintQueueProvider.overrideWithValue(AsyncValue<std::vector<OrderModel>>::data(
              fixture == Fixture::noJobs ? std::vector<OrderModel>{} : fixtureJobs()))};
}

struct Shot {
  Sample sample;
  int width;
};

QString wrap(const Shot& shot) { return testing::sampleWindowQml(shot.width, kHeight, shot.sample.body); }

class SettingsScreens : public ::testing::TestWithParam<Shot> {};

TEST_P(SettingsScreens, RenderWithoutWarningsAndSaveAScreenshot) {
  const Shot& shot = GetParam();
  ProviderContainer container(overridesFor(shot.sample.fixture));
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(wrap(shot).toUtf8(), QUrl(QStringLiteral("file:///settings/%1.qml").arg(shot.sample.name)));
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  provider_scope::install(*window, [&container] { return &container; });
  component.completeCreate();
  QTest::qWait(400);
  const QImage image = window->grabWindow();
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(testing::testOutputDir() +
                         QStringLiteral("/settings_%1_%2.png").arg(shot.sample.name).arg(shot.width)));
  root.reset();
}

std::vector<Shot> allShots() {
  std::vector<Shot> shots;
  for (const Sample& sample : kSamples)
    for (int width : kWidths) shots.push_back({sample, width});
  return shots;
}

INSTANTIATE_TEST_SUITE_P(Screens, SettingsScreens, ::testing::ValuesIn(allShots()),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                           return std::string(info.param.sample.name) + "_" + std::to_string(info.param.width);
                         });

}  // namespace
}  // namespace quorvel
