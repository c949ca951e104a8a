// The Tables page offscreen in a real window: service mode, Edit Layout, a narrow window and the
// no-rooms card. Any QML warning fails the test; a screenshot of each goes to the test output
// folder (tables_screen_<shot>_<width>.png).
#include "features/table_service/presentation/floor_table_item.h"
#include "features/table_service/presentation/floor_view_math.h"
#include "features/table_service/presentation/tables_screen_model.h"
#include "features/tables/table_service_fixture.h"
#include "features/tables/table_service_window.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/async_data_view.h"
#include "features/auth/presentation/permission_gate.h"
#include "shared/widgets/provider_scope.h"

#include "features/tables/models/table_status.h"
#include "support/member_fixtures.h"
#include "support/sample_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/window_items.h"

#include <QMatrix4x4>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QMouseEvent>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The states a screenshot is taken in. The two no-rooms states differ from the rest in their plan;
// editing and newTable share the busy plan with service and then act on the editor.
enum class TablesScreenRenderShot { service, editing, newTable, noRooms, noRoomsWithTray };

// One state of the page at one window width; the width counts the whole window, not the floor
// inside it.
struct TablesScreenRenderRenderCase {
  const char* name;
  TablesScreenRenderShot shot;
  int width;
  QStringList words;  // what the page must say, word for word
};

// Builds a placed table. Column and row are the top left cell of its footprint, and the rotation
// is in degrees.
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

// A plan with something for every part of the page: 18 tables in the first room, one turned table
// with a long name in the second, an empty third room, and one table for the tray.
FloorPlan busyPlan() {
  FloorPlan plan;
  plan.rooms = {RoomModel{"main", "Main Dining Room", 32, 18, 0}, RoomModel{"patio", "Patio <b>Garden</b>", 20, 14, 1},
                RoomModel{"bar", "Bar", 16, 12, 2}};
  int n = 1;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 6; ++column) {
      // The test for 3 comes first, so table 12 is occupied although 4 divides it too. That leaves
      // 4, 8 and 16 reserved and the others not divisible by 3 available.
      const TableStatus status = n % 3 == 0 ? TableStatus::occupied : n % 4 == 0 ? TableStatus::reserved
                                                                                 : TableStatus::available;
      const TableShape shape = n % 2 ? TableShape::round : TableShape::square;
      // Tables stand 5 columns and 6 rows apart, starting at cell (1, 1). For example t8 is the
      // second table of the second row, so it is a reserved square at column 6, row 7. The first
      // row and first column of cells stay empty, which the grid and pan tests rely on.
      plan.tables.push_back(
          tableAt("t" + std::to_string(n), std::to_string(n), shape, 4, column * 5 + 1, row * 6 + 1, status));
      ++n;
    }
  plan.tables.push_back(tableAt("long", "Chef's Table With A Very Long Name", TableShape::long_, 8, 0, 0,
                                TableStatus::occupied, "patio", 90));
  // Without a placement the table belongs to no room and waits in the tray; it has no shape
  // either.
  TableModel tray;
  tray.id = "tray";
  tray.name = "Terrace 4";
  tray.seats = 2;
  plan.tables.push_back(tray);
  return plan;
}

// Every item of the window's visual tree (loaded views are not QObject children of the root).
void collectItems(QQuickItem* item, QList<QQuickItem*>& out) {
  // The parent goes in before its children, so a search through the list meets outer items first.
  out << item;
  for (QQuickItem* child : item->childItems()) collectItems(child, out);
}

// Gives an empty list when the root is not a window, so lookups built on it then find nothing.
QList<QQuickItem*> itemsOf(QObject* root) {
  QList<QQuickItem*> out;
  if (auto* window = qobject_cast<QQuickWindow*>(root)) collectItems(window->contentItem(), out);
  return out;
}

// The drawn tables of the floor, without the picture a drag carries.
QList<FloorTableItem*> drawnTables(QObject* root) {
  QList<FloorTableItem*> out;
  for (QQuickItem* item : itemsOf(root))
    if (auto* each = qobject_cast<FloorTableItem*>(item); each && each->objectName() != QStringLiteral("dragPicture"))
      out << each;
  return out;
}

// Looks at the first item with the name and no further: if that item is not a T the result is
// null, even if a later item would match.
template <class T>
T* itemNamed(QObject* root, const QString& name) {
  for (QQuickItem* item : itemsOf(root))
    if (item->objectName() == name) return qobject_cast<T*>(item);
  return nullptr;
}

// Keeps one opened page together with the member container its gates read. Declare it after the
// QML engine, so that the page is destroyed while the engine still exists.
struct OpenScreen {
  // The owner, for the gates of the floor actions (the screen's own floor comes from the test).
  std::unique_ptr<ProviderContainer> members = std::make_unique<ProviderContainer>(
      std::vector<ProviderOverride>{currentMemberProvider.overrideWithValue(testing::knownMember(true, "active"))});
  std::unique_ptr<QObject> root;
  QQuickWindow* window = nullptr;
  TablesScreenModel* model = nullptr;
  // The gates hold a bare pointer to the container, so the window and its items have to go before
  // the container is disposed.
  ~OpenScreen() {
    root.reset();
    members->dispose();
  }
  // The gates shown now read the owner.
  QList<PermissionGate*> openGates() {
    // Reaches only the gates that exist at the moment of the call; a gate loaded later would not
    // get this container.
    QList<PermissionGate*> gates;
    for (QQuickItem* item : itemsOf(root.get()))
      if (auto* gate = qobject_cast<PermissionGate*>(item)) {
        gate->useContainer(members.get());
        gates << gate;
      }
    return gates;
  }
};

// Fills the caller's object and returns nothing, because the ASSERT macros need a void function.
// They end only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
void openScreen(OpenScreen& out, QQmlEngine& engine, int width, const QString& name) {
  // The model is declared beside the page and given a name, so a test can find it and feed it
  // plans without any provider.
  const char* body = R"(TablesScreenModel { id: screenModel; objectName: "screenModel" }
                        TablesScreen { anchors.fill: parent; model: screenModel })";
  QQmlComponent component(&engine);
  component.setData(quorvel::testing::sampleWindowQml(width, 720, body, {QStringLiteral("Quorvel.TableService")}).toUtf8(),
                    QUrl(QStringLiteral("file:///tables/screen_%1.qml").arg(name)));
  out.root.reset(component.create());
  ASSERT_TRUE(out.root) << component.errorString().toStdString();
  out.window = qobject_cast<QQuickWindow*>(out.root.get());
  ASSERT_NE(out.window, nullptr);
  out.model = out.root->findChild<TablesScreenModel*>(QStringLiteral("screenModel"));
  ASSERT_NE(out.model, nullptr);
  TablesScreenHooks hooks;
  int ids = 0;
  // The lambda carries its own copy of the counter, which outlives this function and is why it is
  // mutable. The first new table gets the id "new1".
  hooks.newTableId = [ids]() mutable { return "new" + std::to_string(++ids); };
  out.model->useHooks(hooks);
  out.model->setMayEditTables(true);
}

// Waits at least 120 ms in four parts with the event loop running, so bindings, loaders and
// painting can catch up before anything is measured.
void waitFrames() {
  for (int i = 0; i < 4; ++i) QTest::qWait(30);
}

class TablesScreenRender : public ::testing::TestWithParam<TablesScreenRenderRenderCase> {};

// The order matters: the plan goes in first, then the gates get their member, then the editor is
// driven, and only after some frames are the items, the texts and the picture checked.
TEST_P(TablesScreenRender, RendersWithoutWarningsAndSavesAScreenshot) {
  const TablesScreenRenderRenderCase& c = GetParam();
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  OpenScreen screen;
  ASSERT_NO_FATAL_FAILURE(openScreen(screen, engine, c.width, QString::fromUtf8(c.name)));
  TablesScreenModel* model = screen.model;
  switch (c.shot) {
    case TablesScreenRenderShot::noRooms: model->setLivePlan(FloorPlan{}); break;
    case TablesScreenRenderShot::noRoomsWithTray: {
      FloorPlan plan = busyPlan();
      // The tables keep placements that name rooms no longer in the plan, next to the one that
      // never had a place.
      plan.rooms.clear();
      model->setLivePlan(plan);
      break;
    }
    default: model->setLivePlan(busyPlan()); break;
  }
  // Gates are gathered from the items present right now, so pending events run first.
  QCoreApplication::processEvents();
  // The Edit Layout action and the no-rooms card's Add Room are the owner's to see.
  const QList<PermissionGate*> gates = screen.openGates();
  EXPECT_EQ(gates.size(), 2);
  for (PermissionGate* gate : gates) EXPECT_TRUE(gate->allowed());
  if (c.shot == TablesScreenRenderShot::editing) {
    // The tap opens the panel of t8. The drag below is never dropped, so its outline is still
    // there for the later check and for the screenshot.
    model->openEditLayout();
    model->tapTable("t8");
    // A drag over a free spot outlines where the table would go.
    model->editor()->dragMoved(model->editor()->floorDragOf("t8", 10, 10, 30), {29.5, 14.5});
  }
  if (c.shot == TablesScreenRenderShot::newTable) {
    model->openEditLayout();
    model->editor()->startAddTable();
  }
  waitFrames();
  if (c.shot == TablesScreenRenderShot::newTable) {
    // "Add Table" with the seats and the shape missing: the seats take the focus.
    auto* panel = itemNamed<QQuickItem>(screen.root.get(), QStringLiteral("tablePanel"));
    ASSERT_NE(panel, nullptr);
    // An item gets active focus only in an active window, so the window is activated before the
    // panel moves the focus.
    screen.window->requestActivate();
    QMetaObject::invokeMethod(panel, "addPending");
    waitFrames();
    auto* seats = itemNamed<QQuickItem>(screen.root.get(), QStringLiteral("seatsStepper"));
    ASSERT_NE(seats, nullptr);
    EXPECT_TRUE(seats->hasActiveFocus());
  }

  switch (c.shot) {
    case TablesScreenRenderShot::service:
      // Just the first room's 6 by 3 tables; the patio's table and the tray's are not drawn on
      // this floor.
      EXPECT_EQ(drawnTables(screen.root.get()).size(), 18);
      break;
    case TablesScreenRenderShot::editing:
      EXPECT_TRUE(model->editor()->dropOutline().value("shown").toBool());
      // The floor hides behind the open panel when it is narrower than 600, and the window is 32
      // wider than the floor. Of the widths tested, only 480 is below 632.
      EXPECT_EQ(model->floorHidden(), c.width < 600 + 32);
      break;
    case TablesScreenRenderShot::noRooms: {
      auto* card = itemNamed<QQuickItem>(screen.root.get(), QStringLiteral("noRoomsCard"));
      ASSERT_NE(card, nullptr);
      EXPECT_TRUE(card->isVisible());
      break;
    }
    default: break;
  }

  // A word counts only if it equals a whole shown text; being part of a longer one is not enough.
  const QStringList shown = quorvel::testing::shownTexts(screen.window);
  for (const QString& word : c.words)
    EXPECT_TRUE(shown.contains(word)) << word.toStdString() << " is not shown; shown: "
                                      << shown.join(" | ").toStdString();

  quorvel::testing::saveRenderShot(screen.window, QStringLiteral("tables_screen_%1_%2.png").arg(c.name).arg(c.width));
  // The window is destroyed while its engine is alive, and the events it leaves behind run before
  // the engine goes.
  screen.root.reset();
  QCoreApplication::processEvents();
}

// Compares each drawn item's paint count before and after a single status change. The items are
// matched by pointer, so the test also proves that they were kept and not rebuilt.
TEST(TablesScreenRenderRepaint, OneTablesStatusChangeRepaintsThatTableOnly) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  OpenScreen screen;
  ASSERT_NO_FATAL_FAILURE(openScreen(screen, engine, 1280, QStringLiteral("repaint")));
  screen.model->setLivePlan(busyPlan());
  waitFrames();
  QList<FloorTableItem*> drawn = drawnTables(screen.root.get());
  ASSERT_EQ(drawn.size(), 18);
  std::map<FloorTableItem*, int> before;
  // Taken after the frames above, so the first painting of each table is already in the count.
  for (FloorTableItem* each : drawn) before[each] = each->paintCount();
  FloorPlan changed = busyPlan();
  // The first table is t1, which starts out available, so this is a real change.
  changed.tables[0].status = TableStatus::occupied;
  screen.model->setLivePlan(changed);
  waitFrames();
  drawn = drawnTables(screen.root.get());
  ASSERT_EQ(drawn.size(), 18);
  int repainted = 0;
  for (FloorTableItem* each : drawn) {
    // Checked before the lookup below, because the map's index operator would quietly add a zero
    // for an unknown item.
    ASSERT_TRUE(before.contains(each)) << "a table was made again";
    // Adds one for a table that was painted again, however many times that happened.
    repainted += each->paintCount() != before[each];
  }
  EXPECT_EQ(repainted, 1);
  screen.root.reset();
  QCoreApplication::processEvents();
}

// Crosses five states with five widths, which makes 25 cases.
std::vector<TablesScreenRenderRenderCase> allCasesTablesScreenRender() {
  struct Page {
    const char* name;
    TablesScreenRenderShot shot;
    QStringList words;
  };
  // The panel's own texts, shared by the two states that have it open.
  const QStringList panel{"Table Name", "Seats", "Shape", "Round", "Square", "Long", "Room"};
  // Each list must hold at every width. At 480 the panel covers the floor, so the two editor
  // states can only name texts that are shown beside or in the panel.
  const Page pages[] = {
      {"Service", TablesScreenRenderShot::service, {"Edit Layout", "Main Dining Room", "Not Placed"}},
      {"Editing", TablesScreenRenderShot::editing, QStringList{"Table", "Rotate", "Remove From Plan", "Delete Table"} + panel},
      {"NewTable", TablesScreenRenderShot::newTable,
       QStringList{"New Table", "Add Table", "Choose the number of seats.", "Choose a shape."} + panel},
      {"NoRooms", TablesScreenRenderShot::noRooms, {"No rooms yet.", "Add Room"}},
      {"NoRoomsWithTray", TablesScreenRenderShot::noRoomsWithTray, {"No rooms yet.", "Not Placed"}}};
  std::vector<TablesScreenRenderRenderCase> cases;
  // 1280, and what the shell leaves the page on a 1366 laptop (1116) and a 1024 terminal beside
  // its folded (936) and open (774) sidebar; narrow.
  for (const auto& [name, shot, words] : pages)
    for (int width : {1280, 1116, 936, 774, 480}) cases.push_back({name, shot, width, words});
  return cases;
}

// Names cases like "Service_1280". Test names allow only letters, digits and underscores, so a
// state's name must have no spaces.
INSTANTIATE_TEST_SUITE_P(Screen, TablesScreenRender, ::testing::ValuesIn(allCasesTablesScreenRender()),
                         [](const ::testing::TestParamInfo<TablesScreenRenderRenderCase>& info) {
                           return std::string(info.param.name) + "_" + std::to_string(info.param.width);
                         });

// Round two-seat tables with ordinary names: in service and in Edit Layout each name reads in
// full and at a readable size, so two of them tell apart.
TEST(TablesScreenSmallTables, RoundTwoSeatNamesReadInFull) {
  FloorPlan plan;
  // Six tables stand in one row at columns 1, 5, 9, 13, 17 and 21, and a seventh with a longer
  // name stands below them.
  plan.rooms = {RoomModel{"main", "Main Dining Room", 24, 14, 0}};
  for (int n = 1; n <= 6; ++n)
    plan.tables.push_back(tableAt("t" + std::to_string(n), "Table " + std::to_string(n), TableShape::round, 2,
                                  (n - 1) * 4 + 1, 2, TableStatus::available));
  plan.tables.push_back(tableAt("t7", "Window 12", TableShape::round, 2, 1, 8, TableStatus::occupied));
  for (int width : {1280, 480}) {
    // Each width gets a new engine and window, so nothing from the wide run carries over into the
    // narrow one.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    OpenScreen screen;
    ASSERT_NO_FATAL_FAILURE(openScreen(screen, engine, width, QStringLiteral("small_tables")));
    screen.model->setLivePlan(plan);
    // Checks every visible name for three things: it is not cut, it lies wholly within the window,
    // and it is tall enough to read. The state only labels the failures.
    const auto expectNamesInFull = [&](const char* state) {
      int names = 0;
      for (QQuickItem* item : itemsOf(screen.root.get())) {
        if (item->objectName() != QStringLiteral("tableName") || !item->isVisible()) continue;
        ++names;
        EXPECT_FALSE(item->property("truncated").toBool())
            << state << " " << width << ": " << item->property("text").toString().toStdString() << " is cut";
        // Mapping to the scene applies the floor's scale, so the height below is the one on screen
        // and not the item's own.
        const QRectF drawn = item->mapRectToScene(item->boundingRect());
        EXPECT_TRUE(QRectF(0, 0, screen.window->width(), screen.window->height()).contains(drawn)) << state << " " << width;
        EXPECT_GE(drawn.height(), 9) << state << " " << width << ": the name is too small to read";
      }
      // Hidden names are skipped above, so this count is what catches a name that is not shown.
      EXPECT_EQ(names, 7) << state << " " << width;
    };
    waitFrames();
    expectNamesInFull("service");
    quorvel::testing::saveRenderShot(screen.window, QStringLiteral("tables_screen_SmallTables_%1.png").arg(width));
    // No table is tapped, so no panel opens and the floor stays visible at 480 too.
    screen.model->openEditLayout();
    waitFrames();
    expectNamesInFull("editing");
    quorvel::testing::saveRenderShot(screen.window, QStringLiteral("tables_screen_SmallTablesEditing_%1.png").arg(width));
    screen.root.reset();
    QCoreApplication::processEvents();
  }
}

// In a window as short as the shell leaves the page at 1280 x 720, a placed table's panel keeps
// "Rotate" and "Remove From Plan" in view, inside the panel.
TEST(TablesScreenPanel, ActionsStayInViewOnAShortWindow) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  OpenScreen screen;
  ASSERT_NO_FATAL_FAILURE(openScreen(screen, engine, 1280, QStringLiteral("short_panel")));
  // The page opens at a height of 720, so it has to adapt to the smaller size while it is running.
  screen.window->resize(1280, 560);
  screen.model->setLivePlan(busyPlan());
  screen.model->openEditLayout();
  screen.model->tapTable("t8");
  waitFrames();
  auto* panel = itemNamed<QQuickItem>(screen.root.get(), QStringLiteral("tablePanel"));
  ASSERT_NE(panel, nullptr);
  // Panel and buttons are compared in scene coordinates, since they sit at different depths of the
  // tree.
  const QRectF panelRect = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
  QStringList seen;
  for (QQuickItem* item : itemsOf(screen.root.get())) {
    // An item without this property yields a null pointer and is skipped.
    auto* action = item->property("appAction").value<QObject*>();
    // Buttons outside the panel are left out, even if they carry the same label.
    if (!action || !item->isVisible() || !panel->isAncestorOf(item)) continue;
    const QString label = action->property("label").toString();
    if (label != "Rotate" && label != "Remove From Plan") continue;
    seen << label;
    const QRectF button = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    EXPECT_TRUE(panelRect.contains(button)) << label.toStdString() << " lies outside the panel";
  }
  // The loop only judges the buttons it finds, so a missing or hidden one shows up here.
  EXPECT_EQ(seen.size(), 2);
  quorvel::testing::saveRenderShot(screen.window, QStringLiteral("tables_screen_ShortPanel_1280.png"));
  screen.root.reset();
  QCoreApplication::processEvents();
}

// The grid of Edit Layout shows as soon as Edit Layout opens, before any table's panel does, with
// the editor's bar, hint and sliders.
TEST(TablesScreenGrid, EditLayoutDrawsTheGridBeforeAnyPanelOpens) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  OpenScreen screen;
  ASSERT_NO_FATAL_FAILURE(openScreen(screen, engine, 1280, QStringLiteral("grid")));
  screen.model->setLivePlan(busyPlan());
  waitFrames();
  screen.model->openEditLayout();
  waitFrames();
  // An open panel would change the size of the view, and the grid has to be there without that.
  ASSERT_FALSE(screen.model->editor()->hasPanel());
  const QStringList shown = quorvel::testing::shownTexts(screen.window);
  for (const QString& word : {"Add Table", "Cancel", "Done", "Add Room", "Width", "Height",
                              "Drag tables to move them, and rooms to reorder them. Tap a table to set it up."})
    EXPECT_TRUE(shown.contains(word)) << word.toStdString() << " is not shown";
  auto* box = itemNamed<QQuickItem>(screen.root.get(), QStringLiteral("floorBox"));
  ASSERT_NE(box, nullptr);
  const QImage image =
      quorvel::testing::saveRenderShot(screen.window, QStringLiteral("tables_screen_EditingNoPanel_1280.png"));
  // Grid lines are drawn in 0xE2E8F0; count them across the floor's first row of cells, where no
  // table stands.
  const QRectF floor = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
  // The picture can have more pixels than the window has units, so positions are multiplied by
  // this ratio.
  const double scale = image.width() / double(screen.window->width());
  // The room is 32 cells wide, so this is the middle of the first row of cells. A scan at that
  // height crosses the vertical grid lines and runs along no horizontal one.
  const int y = int((floor.top() + 0.5 * floor.width() / 32) * scale);
  int gridPixels = 0;
  // Starts and stops 4 pixels inside the floor, so its edges are not counted as grid lines.
  for (int x = int(floor.left() * scale) + 4; x < int(floor.right() * scale) - 4; ++x) {
    const QColor seen = image.pixelColor(x, y);
    // A line that does not fall exactly on pixels blends with the floor, hence the tolerance of 6
    // on each channel.
    if (std::abs(seen.red() - 0xE2) <= 6 && std::abs(seen.green() - 0xE8) <= 6 && std::abs(seen.blue() - 0xF0) <= 6)
      ++gridPixels;
  }
  // With 32 columns there are 31 inner boundaries, so 20 matches leave room for lines that blend
  // too much.
  EXPECT_GE(gridPixels, 20) << "the grid is blank";
  screen.root.reset();
  QCoreApplication::processEvents();
}

// The first room of a restaurant arrives while Edit Layout is open and nothing else changes size:
// its floor and grid show at once (they stayed blank until a table's panel resized the view).
TEST(TablesScreenGrid, AFirstRoomShowsItsFloorWithoutAnythingResizing) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  OpenScreen screen;
  ASSERT_NO_FATAL_FAILURE(openScreen(screen, engine, 1024, QStringLiteral("first_room")));
  screen.model->setLivePlan(FloorPlan{});
  waitFrames();
  screen.model->openEditLayout();
  waitFrames();
  FloorPlan plan;
  plan.rooms = {RoomModel{"main", "Main", 32, 18, 0}};
  // Edit Layout is already open on an empty plan, and the new room has to reach it from the live
  // plan.
  screen.model->setLivePlan(plan);
  waitFrames();
  auto* box = itemNamed<QQuickItem>(screen.root.get(), QStringLiteral("floorBox"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  // A box that kept the empty size from before the room arrived would fail here even if it counts
  // as visible.
  EXPECT_GT(box->width(), 200) << "the new room's floor is not drawn";
  quorvel::testing::saveRenderShot(screen.window, QStringLiteral("tables_screen_FirstRoomEditing_1024.png"));
  screen.root.reset();
  QCoreApplication::processEvents();
}

// Mouse events straight to the window (QTest's helpers assume a widgets application).
void sendMouse(QQuickWindow* window, QEvent::Type type, QPointF at, Qt::MouseButtons buttons, ulong& time) {
  // A move is caused by no button, so its own button is empty while the held ones are passed in
  // buttons.
  QMouseEvent event(type, at, window->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    buttons, Qt::NoModifier);
  // The caller's clock advances 16 ms per event, so a drag has rising timestamps and a believable
  // speed.
  time += 16;
  event.setTimestamp(time);
  // The event is delivered at once; the pending work it causes then runs before the next one is
  // sent.
  QCoreApplication::sendEvent(window, &event);
  QCoreApplication::processEvents();
}

void dragWithMouse(QQuickWindow* window, QPointF from, QPointF to) {
  ulong time = 1000;
  sendMouse(window, QEvent::MouseButtonPress, from, Qt::LeftButton, time);
  const int steps = 12;
  // Twelve even moves make a real drag out of it. A drag by (-200, -100) moves about 17 left and 8
  // up each time, and the last move ends exactly on the target.
  for (int i = 1; i <= steps; ++i) sendMouse(window, QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton, time);
  // After the release no button is held any more.
  sendMouse(window, QEvent::MouseButtonRelease, to, Qt::NoButton, time);
  waitFrames();
}

// Edit Layout driven by the pointer: a table dragged across the floor lands where it is let go,
// and a room chip dropped on another chip takes its place.
TEST(TablesScreenPointer, DragsMoveTablesAndReorderRooms) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  OpenScreen screen;
  ASSERT_NO_FATAL_FAILURE(openScreen(screen, engine, 1280, QStringLiteral("pointer")));
  screen.model->setLivePlan(busyPlan());
  screen.model->openEditLayout();
  waitFrames();

  FloorTableItem* t8 = nullptr;
  for (FloorTableItem* each : drawnTables(screen.root.get()))
    if (each->property("tableId").toString() == "t8") t8 = each;
  ASSERT_NE(t8, nullptr);
  auto* box = itemNamed<QQuickItem>(screen.root.get(), QStringLiteral("floorBox"));
  ASSERT_NE(box, nullptr);
  // The room is 32 columns wide, so this is one cell in the box's own units, whatever the scale.
  const double cell = box->width() / 32;
  const QPointF grabbed = t8->mapToScene(QPointF(t8->width() / 2, t8->height() / 2));
  // Held by its middle (1.5 cells in), let go at (30.5, 15.5): its corner lands on (29, 14).
  const QPointF target = box->mapToScene(QPointF(30.5 * cell, 15.5 * cell));
  dragWithMouse(screen.window, grabbed, target);
  // The plan is kept in a variable because the table pointer below points into it.
  const FloorPlan plan = screen.model->shownPlan();
  const TableModel* moved = plan.table("t8");
  ASSERT_TRUE(moved && moved->placement);
  // The table takes 3 by 3 cells, so from column 29 it reaches the last column of the room, 31.
  EXPECT_EQ(moved->placement->column, 29);
  EXPECT_EQ(moved->placement->row, 14);
  EXPECT_FALSE(screen.model->editor()->dropOutline().value("shown").toBool());

  // The room id tells chips from other items that also have a label, such as buttons.
  const auto chipNamed = [&](const QString& label) -> QQuickItem* {
    for (QQuickItem* each : itemsOf(screen.root.get()))
      if (each->property("roomId").toString().size() > 0 && each->property("label").toString() == label) return each;
    return nullptr;
  };
  QQuickItem* bar = chipNamed("Bar");
  QQuickItem* main = chipNamed("Main Dining Room");
  ASSERT_TRUE(bar && main);
  dragWithMouse(screen.window, bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)),
                main->mapToScene(QPointF(main->width() / 2, main->height() / 2)));
  // Bar was the last of three rooms and takes the place of the one it was dropped on.
  EXPECT_EQ(screen.model->chipLabels().first(), "Bar");
  screen.root.reset();
  QCoreApplication::processEvents();
}

// A drag that no table takes pans the zoomed floor by as much as the pointer moved; at the whole
// room's scale nothing pans, a table dragged in Edit Layout moves and pans nothing, and another
// room starts unzoomed.
TEST(TablesScreenPointer, ADragOnTheFloorPansIt) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  OpenScreen screen;
  ASSERT_NO_FATAL_FAILURE(openScreen(screen, engine, 1280, QStringLiteral("pan")));
  screen.model->setLivePlan(busyPlan());
  waitFrames();
  auto* view = itemNamed<QQuickItem>(screen.root.get(), QStringLiteral("roomView"));
  auto* box = itemNamed<QQuickItem>(screen.root.get(), QStringLiteral("floorBox"));
  ASSERT_TRUE(view && box);
  // Reads the property anew on each call, so the checks see the transform as it is then.
  const auto transform = [view] { return view->property("viewTransform").value<QMatrix4x4>(); };
  // Worked out on each call, because the same cell lies elsewhere in the window once the floor is
  // zoomed or panned.
  const auto emptyFloor = [box] {
    const double cell = box->width() / 32;
    return box->mapToScene(QPointF(0.5 * cell, 0.5 * cell));  // tables start at the second cell
  };

  dragWithMouse(screen.window, emptyFloor(), emptyFloor() + QPointF(-200, -100));
  // The identity matrix means neither zoom nor pan: the whole room is already in view.
  EXPECT_EQ(transform(), QMatrix4x4());

  // The zoom is set through the property, so the drag below is the only pointer input involved.
  QMatrix4x4 twice;
  twice.scale(2);
  view->setProperty("viewTransform", twice);
  waitFrames();
  const QPointF from = emptyFloor();
  dragWithMouse(screen.window, from, from + QPointF(-200, -100));
  EXPECT_DOUBLE_EQ(zoomOf(transform()), 2);
  // Entries (0, 3) and (1, 3) are the shift in x and y. They equal the pointer's own movement and
  // are not multiplied by the zoom.
  EXPECT_NEAR(transform()(0, 3), -200, 1);
  EXPECT_NEAR(transform()(1, 3), -100, 1);
  // Outside Edit Layout, panning must leave the tables where they were.
  EXPECT_EQ(screen.model->shownPlan().table("t1")->placement->column, 1);

  screen.model->openEditLayout();
  waitFrames();
  // Read after Edit Layout has opened, so the comparison below covers the drag alone.
  const QMatrix4x4 panned = transform();
  FloorTableItem* t1 = nullptr;
  for (FloorTableItem* each : drawnTables(screen.root.get()))
    if (each->property("tableId").toString() == "t1") t1 = each;
  ASSERT_NE(t1, nullptr);
  const QPointF grabbed = t1->mapToScene(QPointF(t1->width() / 2, t1->height() / 2));
  // The box's width is unscaled, so two cells are doubled again to get the distance in the window.
  // That takes t1 from column 1 to column 3.
  dragWithMouse(screen.window, grabbed, grabbed + QPointF(box->width() / 32 * 2 * 2, 0));  // two cells at 2x
  EXPECT_EQ(transform(), panned);
  EXPECT_EQ(screen.model->shownPlan().table("t1")->placement->column, 3);

  screen.model->selectRoom(QStringLiteral("patio"));
  waitFrames();
  EXPECT_EQ(transform(), QMatrix4x4());
}

// The page on the running app's floor: the tables and rooms from the cloud, the live status
// from the sales file, the details dialog opened by a tap.
class TablesScreenOnTheFloor : public testing::TableServiceTest, public ::testing::WithParamInterface<int> {};

TEST_P(TablesScreenOnTheFloor, ShowsTheLiveFloorAndATapOpensTheDetails) {
  const int width = GetParam();
  // This room has no position of its own, and the page still has to list it after Dining.
  write("businesses/" + owner_ + "/rooms/r2", RoomModel{"r2", "Terrace", 16, 12, std::nullopt}.toMap());
  write("businesses/" + owner_ + "/tables/t2",
        TableModel{"t2", "Two", 2, TableShape::round, TablePlacement{"r1", 6, 0, 0}}.toMap());
  write("businesses/" + owner_ + "/tables/t3",
        TableModel{"t3", "Three", 6, TableShape::long_, TablePlacement{"r1", 0, 6, 0}}.toMap());
  // With neither shape nor placement this table can only appear in the tray.
  write("businesses/" + owner_ + "/tables/t4", TableModel{"t4", "Four", 2, std::nullopt, std::nullopt}.toMap());
  visitWith("order_1", 12.5);
  quorvel::testing::runTask(container_->read(tableSessionProvider.notifier())->setTableReserved("t2", true));
  settle();

  QQmlEngine engine;
  // Unlike the other tests, no model is passed to the page; it gets its floor through the
  // container.
  std::unique_ptr<QObject> root = quorvel::testing::createTableServiceWindow(engine, width, R"(TablesScreen { anchors.fill: parent })", QStringLiteral("floor_%1.qml").arg(width), container_.get());
  ASSERT_TRUE(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  // Data and interface take turns: settling lets the container's work finish, and waiting lets the
  // page load and draw what came of it.
  for (int i = 0; i < 6; ++i) {
    settle();
    QTest::qWait(30);
  }
  auto* model = root->findChild<TablesScreenModel*>();
  ASSERT_NE(model, nullptr);
  // Checked first, since chips and tables mean nothing until the floor has arrived.
  EXPECT_EQ(model->floorFact()->state(), AsyncFact::Known);
  EXPECT_EQ(model->chipLabels(), (QStringList{"Dining", "Terrace"}));
  const std::vector<RoomChipRow>& chips = model->chips()->rows();
  ASSERT_EQ(chips.size(), 2u);
  EXPECT_TRUE(chips[0].openBill);
  // Terrace has no tables, so it can have no open bill.
  EXPECT_FALSE(chips[1].openBill);
  // The two placed tables written above and the fixture's t1.
  EXPECT_EQ(drawnTables(root.get()).size(), 3);
  ASSERT_EQ(model->trayTableList()->count(), 1);

  quorvel::testing::saveRenderShot(window, QStringLiteral("tables_screen_Floor_%1.png").arg(width));

  model->tapTable("t1");
  for (int i = 0; i < 4; ++i) {
    settle();
    QTest::qWait(30);
  }
  QObject* dialog = openDialogOf(model->view());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->property("tableId").toString(), "t1");
  // The dialog is answered with an empty result and given time to close before its window is
  // destroyed.
  QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()));
  for (int i = 0; i < 3; ++i) QTest::qWait(20);
  root.reset();
  QCoreApplication::processEvents();
}

// One wide and one narrow window, so the tap is tested in both layouts.
INSTANTIATE_TEST_SUITE_P(Widths, TablesScreenOnTheFloor, ::testing::Values(1280, 480));

}  // namespace
}  // namespace quorvel
