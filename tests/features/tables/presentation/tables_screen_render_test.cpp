// The Tables page offscreen in a real window: service mode, Edit Layout, a narrow window and the
// no-rooms card. Any QML warning fails the test; a screenshot of each goes to the test output
// folder (tables_screen_<shot>_<width>.png).
#include "features/tables/presentation/floor_table_item.h"
#include "features/tables/presentation/tables_screen_model.h"

#include "features/tables/models/table_status.h"
#include "support/sample_window.h"
#include "support/test_paths.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

enum class Shot { service, editing, noRooms };

struct RenderCase {
  const char* name;
  Shot shot;
  int width;
};

TableModel tableAt(std::string id, std::string name, TableShape shape, int seats, int column, int row,
                   TableStatus status, std::string roomId = "main", int rotation = 0) {
  TableModel table;
  table.id = std::move(id);
  table.name = std::move(name);
  table.seats = seats;
  table.shape = shape;
  table.placement = TablePlacement{std::move(roomId), column, row, rotation};
  table.status = status;
  return table;
}

FloorPlan busyPlan() {
  FloorPlan plan;
  plan.rooms = {RoomModel{"main", "Main Dining Room", 32, 18, 0}, RoomModel{"patio", "Patio <b>Garden</b>", 20, 14, 1},
                RoomModel{"bar", "Bar", 16, 12, 2}};
  int n = 1;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 6; ++column) {
      const TableStatus status = n % 3 == 0 ? TableStatus::occupied : n % 4 == 0 ? TableStatus::reserved
                                                                                 : TableStatus::available;
      const TableShape shape = n % 2 ? TableShape::round : TableShape::square;
      plan.tables.push_back(
          tableAt("t" + std::to_string(n), std::to_string(n), shape, 4, column * 5 + 1, row * 6 + 1, status));
      ++n;
    }
  plan.tables.push_back(tableAt("long", "Chef's Table With A Very Long Name", TableShape::long_, 8, 0, 0,
                                TableStatus::occupied, "patio", 90));
  TableModel tray;
  tray.id = "tray";
  tray.name = "Terrace 4";
  tray.seats = 2;
  plan.tables.push_back(tray);
  return plan;
}

class TablesScreenRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(TablesScreenRender, RendersWithoutWarningsAndSavesAScreenshot) {
  const RenderCase& c = GetParam();
  const char* body = R"(TablesScreenModel { id: screenModel; objectName: "screenModel" }
                        TablesScreen { anchors.fill: parent; model: screenModel })";
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(quorvel::testing::sampleWindowQml(c.width, 720, body).toUtf8(),
                    QUrl(QStringLiteral("file:///tables/screen_%1.qml").arg(c.name)));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  auto* model = root->findChild<TablesScreenModel*>(QStringLiteral("screenModel"));
  ASSERT_NE(model, nullptr);
  TablesScreenHooks hooks;
  hooks.newTableId = [] { return std::string("new1"); };
  model->useHooks(hooks);
  model->setLivePlan(c.shot == Shot::noRooms ? FloorPlan{} : busyPlan());
  if (c.shot == Shot::editing) {
    model->openEditLayout();
    model->tapTable("t8");
  }
  for (int i = 0; i < 4; ++i) QTest::qWait(30);

  if (c.shot == Shot::service) {
    // One table's status change repaints that table only.
    QList<FloorTableItem*> drawn = root->findChildren<FloorTableItem*>();
    ASSERT_EQ(drawn.size(), 18);
    std::vector<int> before;
    for (FloorTableItem* each : drawn) before.push_back(each->paintCount());
    FloorPlan changed = busyPlan();
    changed.tables[0].status = TableStatus::occupied;
    model->setLivePlan(changed);
    for (int i = 0; i < 4; ++i) QTest::qWait(30);
    drawn = root->findChildren<FloorTableItem*>();
    ASSERT_EQ(drawn.size(), 18);
    int repainted = 0;
    for (int i = 0; i < drawn.size(); ++i) repainted += drawn[i]->paintCount() != before[std::size_t(i)];
    EXPECT_EQ(repainted, 1);
  }

  const QImage image = window->grabWindow();
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(quorvel::testing::testOutputDir() +
                         QStringLiteral("/tables_screen_%1_%2.png").arg(c.name).arg(c.width)));
  root.reset();
  QCoreApplication::processEvents();
}

std::vector<RenderCase> allCases() {
  const std::pair<const char*, Shot> shots[] = {
      {"Service", Shot::service}, {"Editing", Shot::editing}, {"NoRooms", Shot::noRooms}};
  std::vector<RenderCase> cases;
  for (const auto& [name, shot] : shots)
    for (int width : {1280, 480}) cases.push_back({name, shot, width});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Screen, TablesScreenRender, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                           return std::string(info.param.name) + "_" + std::to_string(info.param.width);
                         });

}  // namespace
}  // namespace quorvel
