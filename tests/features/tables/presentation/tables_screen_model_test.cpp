#include "features/table_service/presentation/tables_screen_model.h"

#include "core/errors/exceptions.h"
#include "features/tables/models/table_geometry.h"
#include "features/tables/models/table_shape.h"
#include "features/tables/models/table_status.h"
#include "features/table_service/presentation/floor_view_math.h"
#include "core/providers/completer.h"
#include "shared/widgets/app_action_bar.h"
#include "shared/widgets/app_dialog.h"
#include "support/dialog_answers.h"
#include "support/run_task.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvel {
namespace {

using testing::runTask;

// A 4-seat square table has a 3 x 3 footprint.
TableModel squareAt(std::string id, int column, int row, std::string roomId = "r1",
                    TableStatus status = TableStatus::available) {
  TableModel table;
  table.id = id;
  table.name = "T " + id;
  table.seats = 4;
  table.shape = TableShape::square;
  table.placement = TablePlacement{std::move(roomId), column, row, 0};
  table.status = status;
  return table;
}

TableModel unplaced(std::string id, std::optional<TableShape> shape = std::nullopt) {
  TableModel table;
  table.id = id;
  table.name = "T " + id;
  table.seats = 4;
  table.shape = shape;
  return table;
}

RoomModel room(std::string id, int position) { return RoomModel{id, " Room " + id + " ", 20, 20, position}; }

// Rooms numbered 0..n-1, so a draft without edits writes nothing.
FloorPlan livePlan() {
  return FloorPlan{{squareAt("a", 0, 0), squareAt("b", 3, 0, "r1", TableStatus::occupied), squareAt("d", 0, 0, "r2"),
                    unplaced("c")},
                   {room("r1", 0), room("r2", 1)}};
}

template <class T>
QCoro::Task<T> ready(T value) {
  co_return value;
}
QCoro::Task<void> done() { co_return; }
QCoro::Task<void> failing(std::string message) {
  throw FriendlyMessageException(message);
  co_return;
}
QCoro::Task<void> heldUntil(Completer<bool> release) {
  auto waiting = release.future();
  co_await std::move(waiting);
}

// A window whose bar runs the screen's risky actions as its buttons do, and whose dialogs the
// tests answer through their own buttons.
struct ScreenWindow {
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* screen = nullptr;
  AppActionBarModel bar;

  ScreenWindow() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel\n"
        "ApplicationWindow { width: 1280; height: 800; visible: true\n"
        "  AppToastLayer {}\n"
        "  Item { objectName: 'screen'; anchors.fill: parent } }\n",
        QUrl(QStringLiteral("file:///tables_screen_window.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    screen = window->findChild<QQuickItem*>(QStringLiteral("screen"));
  }

  QObject* dialog() const { return openDialogOf(screen); }
  bool showing(const QString& title) const { return testing::dialogShowing(screen, title); }
  // The open dialog's action at `index` (a question: 0 Cancel, 1 its confirm), pressed.
  void press(int index) { testing::pressDialogAction(dialog(), index); }
  void pressInDialog(QObject* action) {
    QMetaObject::invokeMethod(dialog(), "pressAction", Q_ARG(QVariant, QVariant::fromValue(action)));
  }
  // A press of a risky action of the screen's bar: its check, its question, then its step.
  QCoro::Task<void> pressRisky(AppAction* action) { return bar.runRisky(action, screen); }
  void finish(QCoro::Task<void> flow) { QCoro::waitFor(std::move(flow)); }
};

struct Harness {
  TablesScreenModel model;
  FloorPlan live = livePlan();
  std::vector<std::pair<NotifyKind::Value, QString>> toasts;
  std::vector<FloorPlanChanges> saves;
  std::optional<std::string> saveFails;
  std::optional<Completer<bool>> saveHeld;
  std::optional<std::string> deleteRefusal;
  std::vector<std::pair<std::string, bool>> detailsShown;
  std::vector<QString> navigations;
  QString location = QStringLiteral("/tables");
  int ids = 0;

  // Edit Layout with the room widened to 24, and Done pressed: a save that waits to be released.
  QCoro::Task<void> heldSaveOfOneEdit() {
    model.openEditLayout();
    model.resizeRoom(24, 20);
    saveHeld.emplace();
    return model.saveFloorPlan();
  }

  Harness() {
    TablesScreenHooks hooks;
    hooks.livePlan = [this] { return live; };
    hooks.toast = [this](NotifyKind::Value kind, QString text) { toasts.emplace_back(kind, text); };
    hooks.newTableId = [this] { return "new" + std::to_string(++ids); };
    hooks.newRoomId = [this] { return "room" + std::to_string(++ids); };
    hooks.checkDeletable = [this](TableModel) { return deleteRefusal ? failing(*deleteRefusal) : done(); };
    hooks.saveFloorPlan = [this](FloorPlanChanges changes) {
      saves.push_back(changes);
      if (saveHeld) return heldUntil(*saveHeld);
      return saveFails ? failing(*saveFails) : done();
    };
    hooks.showTableDetails = [this](std::string id, bool pay) {
      detailsShown.emplace_back(id, pay);
      return ready(false);
    };
    hooks.navigate = [this](QString to) { navigations.push_back(to); };
    hooks.location = [this] { return location; };
    model.useHooks(std::move(hooks));
    model.setLivePlan(live);
  }

  void setLive(FloorPlan plan) {
    live = std::move(plan);
    model.setLivePlan(live);
  }
  QString lastToast() const { return toasts.empty() ? QString() : toasts.back().second; }
};

// The shown plan is a fresh value each call: keep it while reading a table of it.
std::optional<TableModel> shownTable(const TablesScreenModel& model, const std::string& id) {
  const FloorPlan plan = model.shownPlan();
  const TableModel* table = plan.table(id);
  return table ? std::optional(*table) : std::nullopt;
}

std::vector<bool> chipOpenMarks(const TablesScreenModel& model) {
  std::vector<bool> out;
  for (const RoomChipRow& chip : model.chips()->rows()) out.push_back(chip.openBill);
  return out;
}

std::vector<std::string> idsOf(const std::vector<TableModel>& tables) {
  std::vector<std::string> out;
  for (const TableModel& each : tables) out.push_back(each.id);
  return out;
}

TEST(TablesScreenModel, BreakpointsMoveTheActionsAndHideTheFloorBehindAPanel) {
  Harness h;
  h.model.setFloorWidth(900);
  EXPECT_FALSE(h.model.actionsBelowChips());
  h.model.setFloorWidth(899);
  EXPECT_TRUE(h.model.actionsBelowChips());
  EXPECT_FALSE(h.model.narrow());

  h.model.openEditLayout();
  h.model.tapTable("a");
  h.model.setFloorWidth(600);
  EXPECT_FALSE(h.model.narrow());
  EXPECT_FALSE(h.model.floorHidden());
  h.model.setFloorWidth(599);
  EXPECT_TRUE(h.model.narrow());
  EXPECT_TRUE(h.model.floorHidden());
  h.model.panelClose();
  EXPECT_FALSE(h.model.floorHidden());
}

TEST(TablesScreenModel, ChipsFollowRoomOrderWithTheOpenBillMarkInBothModes) {
  Harness h;
  FloorPlan plan = livePlan();
  plan.rooms = {room("r2", 0), room("r1", 1)};
  h.setLive(plan);
  EXPECT_EQ(h.model.chipLabels(), (QStringList{"Room r2", "Room r1"}));
  EXPECT_EQ(chipOpenMarks(h.model), (std::vector<bool>{false, true}));
  EXPECT_EQ(h.model.shownRoomId(), "r2");

  h.model.openEditLayout();
  EXPECT_EQ(chipOpenMarks(h.model), (std::vector<bool>{false, true}));
  // The chips change in place: a reorder moves a row, switching rooms touches none.
  QSignalSpy reset(h.model.chips(), &QAbstractItemModel::modelReset);
  QSignalSpy moved(h.model.chips(), &QAbstractItemModel::rowsMoved);
  QSignalSpy changed(h.model.chips(), &QAbstractItemModel::dataChanged);
  h.model.dropRoomOnChip("r1", "r2");
  EXPECT_EQ(h.model.chipLabels(), (QStringList{"Room r1", "Room r2"}));
  EXPECT_EQ(chipOpenMarks(h.model), (std::vector<bool>{true, false}));
  h.model.selectRoom("r2");
  EXPECT_EQ(h.model.shownRoomId(), "r2");
  EXPECT_EQ(moved.count(), 1);
  EXPECT_EQ(reset.count() + changed.count(), 0);
  // A chip dropped on itself does nothing.
  h.model.dropRoomOnChip("r1", "r1");
  EXPECT_EQ(h.model.chipLabels(), (QStringList{"Room r1", "Room r2"}));
  h.model.dropRoomOnChip("r1", "gone");
  EXPECT_EQ(h.lastToast(), "This room no longer exists.");
}

TEST(TablesScreenModel, ASelectedRoomDeletedElsewhereFallsBackToTheFirst) {
  Harness h;
  h.model.selectRoom("r2");
  EXPECT_EQ(h.model.shownRoomId(), "r2");
  FloorPlan plan = livePlan();
  plan.rooms.pop_back();
  h.setLive(plan);
  EXPECT_EQ(h.model.shownRoomId(), "r1");
}

TEST(TablesScreenModel, OverlapsGiveTheMessageAndComeFirstInTheTray) {
  Harness h;
  EXPECT_TRUE(h.model.overlapMessage().isEmpty());
  FloorPlan plan = livePlan();
  plan.tables.push_back(squareAt("e", 0, 1));  // over a only
  h.setLive(plan);
  EXPECT_EQ(h.model.overlapMessage(), "Some tables overlap. Move them in Edit Layout.");
  EXPECT_EQ(h.model.overlapping(), (std::vector<std::string>{"a", "e"}));
  EXPECT_EQ(idsOf(h.model.trayTables()), (std::vector<std::string>{"a", "e", "c"}));
  // The other room has no overlap.
  h.model.selectRoom("r2");
  EXPECT_TRUE(h.model.overlapMessage().isEmpty());
  EXPECT_EQ(idsOf(h.model.trayTables()), (std::vector<std::string>{"c"}));
}

TEST(TablesScreenModel, NoRoomsShowsTheCardOnlyOutsideEditLayout) {
  Harness h;
  h.setLive(FloorPlan{});
  EXPECT_TRUE(h.model.showsNoRoomsCard());
  h.model.openEditLayout();
  EXPECT_FALSE(h.model.showsNoRoomsCard());
  EXPECT_TRUE(h.model.addRoom("Patio"));
  EXPECT_EQ(h.model.chipLabels(), QStringList{"Patio"});
  EXPECT_EQ(h.model.shownRoomId(), "room1");
}

TEST(TablesScreenModel, TheDeepLinkOpensTheTableOnceAndGoesBackToTables) {
  struct Case {
    std::optional<std::string> id;
    bool pay;
    std::vector<std::pair<std::string, bool>> shown;
  };
  const Case cases[] = {
      {" t1 ", true, {{"t1", true}}},
      {"t1", false, {{"t1", false}}},
      {"   ", true, {}},
      {std::nullopt, true, {}},
  };
  for (const Case& each : cases) {
    Harness h;
    h.location = "/tables?tableId=t1&action=pay";
    h.model.setLinkTableId(each.id ? QString::fromStdString(*each.id) : QString());
    h.model.setLinkPay(each.pay);
    runTask(h.model.runDeepLink());
    runTask(h.model.runDeepLink());  // once per screen
    EXPECT_EQ(h.detailsShown, each.shown);
    EXPECT_EQ(h.navigations, each.shown.empty() ? std::vector<QString>{} : std::vector<QString>{"/tables"});
  }
}

TEST(TablesScreenModel, ATapOpensDetailsInServiceAndSelectsInEditLayout) {
  Harness h;
  h.model.tapTable("b");
  EXPECT_EQ(h.detailsShown, (std::vector<std::pair<std::string, bool>>{{"b", false}}));
  h.model.openEditLayout();
  h.model.tapTable("b");
  EXPECT_EQ(h.detailsShown.size(), 1u);
  EXPECT_EQ(h.model.selectedId(), "b");
  EXPECT_EQ(h.model.panelTitle(), "Table");
}

TEST(TablesScreenModel, CancelLeavesAtOnceWithoutChangesAndAsksWithThem) {
  ScreenWindow w;
  Harness h;
  h.model.openEditLayout();
  w.finish(w.pressRisky(h.model.cancelAction()));
  EXPECT_FALSE(h.model.editing());
  EXPECT_EQ(w.dialog(), nullptr);

  h.model.openEditLayout();
  h.model.resizeRoom(24, 20);
  for (const bool discard : {false, true}) {
    auto flow = w.pressRisky(h.model.cancelAction());
    ASSERT_TRUE(w.showing("Discard your changes?"));
    EXPECT_EQ(w.dialog()->property("message").toString(),
              "The floor plan goes back to how it was saved. This can't be undone.");
    EXPECT_EQ(w.dialog()->property("confirmLabel").toString(), "Discard Changes");
    w.press(discard ? 1 : 0);
    w.finish(std::move(flow));
    EXPECT_EQ(h.model.editing(), !discard);
  }
  EXPECT_EQ(h.model.roomColumns(), 20);
}

TEST(TablesScreenModel, CancelWhileSavingDoesNothing) {
  ScreenWindow w;
  Harness h;
  auto saving = h.heldSaveOfOneEdit();
  ASSERT_TRUE(h.model.saving());
  w.finish(w.pressRisky(h.model.cancelAction()));
  EXPECT_EQ(w.dialog(), nullptr);
  EXPECT_TRUE(h.model.editing());
  EXPECT_EQ(h.model.roomColumns(), 24);

  h.saveHeld->complete(true);
  runTask(std::move(saving));
  EXPECT_FALSE(h.model.editing());
  EXPECT_EQ(h.saves.size(), 1u);
}

// While the layout saves, the editor takes no edit: one taken then would go with the draft when
// the save succeeds, and the page would leave Edit Layout without it.
TEST(TablesScreenModel, EditsWhileTheLayoutSavesAreNotTaken) {
  Harness h;
  auto saving = h.heldSaveOfOneEdit();
  ASSERT_TRUE(h.model.saving());
  h.model.resizeRoom(30, 20);
  EXPECT_EQ(h.model.roomColumns(), 24);

  h.saveHeld->complete(true);
  runTask(std::move(saving));
  EXPECT_FALSE(h.model.editing());
  // What was saved is the edit made before Done, as the page showed it while saving.
  Harness alone;
  alone.model.openEditLayout();
  alone.model.resizeRoom(24, 20);
  runTask(alone.model.saveFloorPlan());
  ASSERT_EQ(h.saves.size(), 1u);
  ASSERT_EQ(alone.saves.size(), 1u);
  EXPECT_EQ(h.saves[0], alone.saves[0]);
}

TEST(TablesScreenModel, DoneWithNothingOrOnlyAPendingTableWritesNothing) {
  Harness h;
  h.model.openEditLayout();
  h.model.startAddTable();
  ASSERT_TRUE(h.model.pending());
  EXPECT_EQ(h.model.panelTitle(), "New Table");
  runTask(h.model.saveFloorPlan());
  EXPECT_FALSE(h.model.editing());
  EXPECT_TRUE(h.saves.empty());
  EXPECT_TRUE(h.toasts.empty());
}

TEST(TablesScreenModel, DoneNumbersRoomsWithoutPositions) {
  Harness h;
  FloorPlan plan = livePlan();
  plan.rooms[0].position.reset();
  h.setLive(plan);
  h.model.openEditLayout();
  runTask(h.model.saveFloorPlan());
  ASSERT_EQ(h.saves.size(), 1u);
  EXPECT_FALSE(h.saves[0].rooms.empty());
  EXPECT_EQ(h.lastToast(), "Layout saved.");
}

TEST(TablesScreenModel, ATypedNameClashBlocksDone) {
  Harness h;
  h.model.openEditLayout();
  h.model.tapTable("a");
  h.model.panelRename("T b");
  EXPECT_FALSE(h.model.panelNameProblem().isEmpty());
  runTask(h.model.saveFloorPlan());
  EXPECT_TRUE(h.model.editing());
  EXPECT_TRUE(h.saves.empty());
  EXPECT_EQ(h.toasts.back(), std::pair(NotifyKind::Error, h.model.panelNameProblem()));
  // Fixing the name lets Done save.
  h.model.panelRename("Window");
  EXPECT_TRUE(h.model.panelNameProblem().isEmpty());
  runTask(h.model.saveFloorPlan());
  EXPECT_FALSE(h.model.editing());
  ASSERT_EQ(h.saves.size(), 1u);
  ASSERT_EQ(h.saves[0].tables.size(), 1u);
  EXPECT_EQ(h.saves[0].tables[0].after->name, "Window");
}

TEST(TablesScreenModel, ANewTableNeedsSeatsAndShapeThenItsPanelFollows) {
  Harness h;
  h.model.openEditLayout();
  h.model.startAddTable();
  EXPECT_EQ(h.model.addPending(), (QStringList{"Choose the number of seats.", "Choose a shape."}));
  h.model.panelSeats(2);
  h.model.panelShape(TableShape::round);
  EXPECT_TRUE(h.model.addPending().isEmpty());
  EXPECT_FALSE(h.model.pending());
  EXPECT_EQ(h.model.selectedId(), "new1");
  const auto added = shownTable(h.model, "new1");
  ASSERT_TRUE(added);
  ASSERT_TRUE(added->placement);
  EXPECT_EQ(added->placement->roomId, "r1");
}

TEST(TablesScreenModel, AShapelessTrayDropWaitsForSquareAndLandsCentred) {
  Harness h;
  h.model.openEditLayout();
  const QPointF pointer(10.2, 9.7);
  h.model.dropTable(LayoutDrag{"c", {}, std::nullopt}, pointer);
  EXPECT_EQ(h.model.selectedId(), "c");
  EXPECT_EQ(h.model.panelHint(), "Choose a shape to place it.");
  h.model.panelShape(TableShape::square);
  EXPECT_TRUE(h.model.panelHint().isEmpty());
  const auto placed = shownTable(h.model, "c");
  ASSERT_TRUE(placed && placed->placement && placed->shape);
  const TableGeometry& geometry = TableGeometry::of(TableShape::square, 4, 0);
  const DropCell expected = dropCell(pointer, footprintMiddle(geometry));
  EXPECT_EQ(placed->placement->column, expected.column);
  EXPECT_EQ(placed->placement->row, expected.row);
  EXPECT_EQ(placed->placement->roomId, "r1");
}

TEST(TablesScreenModel, DropsPreviewTealOrRedAndPlaceByTheGrab) {
  Harness h;
  const LayoutDrag drag{"a", {}, QPointF(1.5, 1.5)};
  EXPECT_EQ(h.model.previewDrop(drag, {12, 12}), std::nullopt);  // not editing
  h.model.openEditLayout();
  EXPECT_EQ(h.model.previewDrop(drag, {11.5, 11.5}), (DropPreview{true, CellRect{10, 10, 13, 13}}));
  const auto blocked = h.model.previewDrop(drag, {5, 2});
  ASSERT_TRUE(blocked);
  EXPECT_FALSE(blocked->fits);
  EXPECT_EQ(h.model.previewDrop(LayoutDrag{"c", {}, std::nullopt}, {5, 5}), std::nullopt);

  const LayoutDrag dragB{"b", {}, QPointF(1.5, 1.5)};
  EXPECT_EQ(h.model.previewDrop(dragB, {1.5, 1.5}), (DropPreview{false, CellRect{0, 0, 3, 3}}));

  h.model.dropTable(drag, {11.5, 11.5});
  EXPECT_EQ(shownTable(h.model, "a")->placement->column, 10);
  EXPECT_EQ(h.model.selectedId(), "a");
  // The next drag sees where a went.
  EXPECT_EQ(h.model.previewDrop(dragB, {1.5, 1.5}), (DropPreview{true, CellRect{0, 0, 3, 3}}));
  EXPECT_EQ(h.model.previewDrop(dragB, {11.5, 11.5}), (DropPreview{false, CellRect{10, 10, 13, 13}}));
}

TEST(TablesScreenModel, ARefusedDeleteAsksNothingAndAnAllowedOneIsConfirmed) {
  ScreenWindow w;
  Harness h;
  h.model.openEditLayout();
  h.model.tapTable("b");
  h.deleteRefusal = "T b has an open bill.";
  w.finish(w.pressRisky(h.model.deleteTableAction()));
  EXPECT_EQ(h.lastToast(), "T b has an open bill.");
  EXPECT_EQ(w.dialog(), nullptr);
  EXPECT_TRUE(shownTable(h.model, "b"));

  h.deleteRefusal.reset();
  for (const bool confirm : {false, true}) {
    auto flow = w.pressRisky(h.model.deleteTableAction());
    ASSERT_TRUE(w.showing("Delete table?"));
    EXPECT_EQ(w.dialog()->property("message").toString(), "\"T b\" will be removed from the floor plan.");
    EXPECT_EQ(w.dialog()->property("confirmLabel").toString(), "Delete Table");
    w.press(confirm ? 1 : 0);
    w.finish(std::move(flow));
    EXPECT_EQ(shownTable(h.model, "b").has_value(), !confirm);
    EXPECT_EQ(h.model.selectedId().has_value(), !confirm);
  }
}

// Delete Room sits in the Edit Room dialog a tap on the shown room's chip opens.
TEST(TablesScreenModel, DeletingARoomAsksInItsEditDialogAndShowsTheFirst) {
  ScreenWindow w;
  Harness h;
  // The Edit Room dialog opens over the model's own window, through its engine.
  QQmlEngine::setContextForObject(&h.model, w.engine.rootContext());
  h.model.setView(w.screen);
  h.model.openEditLayout();
  // Room r1 still has tables: the draft refuses and nothing is asked.
  h.model.pressChip("r1");
  ASSERT_TRUE(w.showing("Edit Room"));
  QObject* deleteRoom = w.dialog()->property("prompt").value<QObject*>()->property("riskyAction").value<QObject*>();
  ASSERT_NE(deleteRoom, nullptr);
  w.pressInDialog(deleteRoom);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !h.toasts.empty(); }, 2000));
  EXPECT_EQ(h.toasts.back(), std::pair(NotifyKind::Error, QStringLiteral("Move or delete its tables first.")));
  EXPECT_EQ(w.dialog()->property("title").toString(), "Edit Room");
  EXPECT_EQ(h.model.chipLabels(), (QStringList{"Room r1", "Room r2"}));
  QMetaObject::invokeMethod(w.dialog(), "close");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.dialog() == nullptr; }, 2000));

  FloorPlan plan = livePlan();
  plan.tables.erase(plan.tables.begin() + 2);  // r2 empty
  h.setLive(plan);
  h.model.selectRoom("r2");
  h.model.pressChip("r2");
  ASSERT_TRUE(w.showing("Edit Room"));
  deleteRoom = w.dialog()->property("prompt").value<QObject*>()->property("riskyAction").value<QObject*>();
  w.pressInDialog(deleteRoom);
  ASSERT_TRUE(w.showing("Delete room?"));
  EXPECT_EQ(w.dialog()->property("message").toString(), "\"Room r2\" will be removed from the floor plan.");
  w.press(1);
  // The question closes, then the Edit Room dialog with it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.dialog() == nullptr; }, 2000));
  EXPECT_EQ(h.model.chipLabels(), QStringList{"Room r1"});
  EXPECT_EQ(h.model.shownRoomId(), "r1");
}

TEST(TablesScreenModel, AnotherRoomInThePanelMovesTheTableAndTheFloorFollows) {
  Harness h;
  h.model.openEditLayout();
  h.model.tapTable("a");
  h.model.panelRoom("r2");
  EXPECT_EQ(h.model.shownRoomId(), "r2");
  EXPECT_EQ(*shownTable(h.model, "a")->roomId(), "r2");
}

TEST(TablesScreenModel, AFailedSaveKeepsEveryEditAndDoneWorksAgain) {
  Harness h;
  h.model.openEditLayout();
  h.model.tapTable("a");
  h.model.resizeRoom(30, 24);
  h.saveFails = "The floor plan changed on another till.";
  runTask(h.model.saveFloorPlan());
  EXPECT_EQ(h.toasts.back(), std::pair(NotifyKind::Error, QStringLiteral("The floor plan changed on another till.")));
  EXPECT_TRUE(h.model.editing());
  EXPECT_FALSE(h.model.saving());
  EXPECT_EQ(h.model.selectedId(), "a");
  EXPECT_EQ(h.model.roomColumns(), 30);

  h.saveFails.reset();
  runTask(h.model.saveFloorPlan());
  EXPECT_EQ(h.saves.size(), 2u);
  EXPECT_EQ(h.saves[0], h.saves[1]);
  EXPECT_FALSE(h.model.editing());
}

TEST(TablesScreenModel, EditsAfterEditLayoutClosedAreRefused) {
  Harness h;
  EXPECT_FALSE(h.model.renameRoom("r1", "Bar"));
  EXPECT_EQ(h.lastToast(), "Edit Layout is closed. Open it again to change rooms.");
  h.toasts.clear();
  h.model.dropRoomOnChip("r2", "r1");
  EXPECT_EQ(h.lastToast(), "Edit Layout is closed. Open it again to change rooms.");
}

TEST(TablesScreenModel, AScreenGoneDuringAQuestionIsNotTouched) {
  ScreenWindow w;
  auto h = std::make_unique<Harness>();
  h->model.openEditLayout();
  h->model.resizeRoom(24, 20);
  auto flow = w.pressRisky(h->model.cancelAction());
  ASSERT_TRUE(w.showing("Discard your changes?"));
  h.reset();
  w.press(1);
  w.finish(std::move(flow));  // must not touch the gone screen (ASan would tell)
  EXPECT_FALSE(w.bar.locked());
}

TEST(TablesScreenModel, TheNewTablePanelShowsItsErrorsOnlyAfterAddTable) {
  Harness h;
  h.model.openEditLayout();
  h.model.startAddTable();
  EXPECT_TRUE(h.model.panelAdding());
  EXPECT_EQ(h.model.panelName(), QString::fromStdString(h.model.pending()->name));
  EXPECT_EQ(h.model.panelNameText(), h.model.panelName());
  // Only the room it is added to is offered.
  ASSERT_EQ(h.model.panelRooms()->rows().size(), 1u);
  EXPECT_EQ(h.model.panelRooms()->rows()[0].roomId, "r1");
  EXPECT_EQ(h.model.panelRooms()->rows()[0].label, "Room r1");
  EXPECT_TRUE(h.model.panelShapeError().isEmpty());
  EXPECT_TRUE(h.model.panelErrorField().isEmpty());

  // Add Table goes to the topmost field that shows an error.
  h.model.pressAddPendingTable();
  EXPECT_EQ(h.model.panelSeatsError(), "Choose the number of seats.");
  EXPECT_EQ(h.model.panelShapeError(), "Choose a shape.");
  EXPECT_TRUE(h.model.panelRoomError().isEmpty());
  EXPECT_EQ(h.model.panelErrorField(), "seats");
  const QString proposed = h.model.panelName();
  h.model.panelRename(QString::fromStdString(livePlan().tables[0].name));
  EXPECT_EQ(h.model.panelErrorField(), "name");
  h.model.panelRename(proposed);
  h.model.panelSeats(6);
  EXPECT_TRUE(h.model.panelSeatsError().isEmpty());
  EXPECT_EQ(h.model.panelErrorField(), "shape");
  EXPECT_EQ(h.model.panelSeatsValue().toInt(), 6);
  // The pending table's room chip does nothing.
  h.model.panelRoom("r2");
  EXPECT_EQ(h.model.panelRoomId(), "r1");
  h.model.chooseShape(int(TableShape::long_));
  h.model.pressAddPendingTable();
  EXPECT_FALSE(h.model.panelAdding());
  EXPECT_EQ(h.model.selectedId(), "new1");
  EXPECT_TRUE(h.model.panelShapeError().isEmpty());
  EXPECT_TRUE(h.model.panelPlaced());
  // A table of the plan offers every room.
  EXPECT_EQ(h.model.panelRooms()->rows().size(), 2u);
}

TEST(TablesScreenModel, SlidersReportWholeSizesNeverBelowTheMinimumAndStaySilentAtIt) {
  Harness h;
  h.model.openEditLayout();
  // Tables a and b reach column 6 and row 3 of room r1.
  const int minColumns = h.model.minimumColumns();
  const int minRows = h.model.minimumRows();
  struct Case {
    bool width;
    double moved;
    int columns;
    int rows;
  };
  const Case cases[] = {
      {true, 30.4, 30, 20},
      {true, 2, minColumns, 20},
      {false, 41.6, minColumns, 42},
      {false, 0, minColumns, minRows},
  };
  for (const Case& each : cases) {
    if (each.width)
      h.model.moveWidthSlider(each.moved);
    else
      h.model.moveHeightSlider(each.moved);
    EXPECT_EQ(h.model.roomColumns(), each.columns) << each.moved;
    EXPECT_EQ(h.model.roomRows(), each.rows) << each.moved;
  }
  // At the minimum already: nothing is reported, so no edit and no toast.
  const FloorPlanChanges before = h.model.draft()->changes();
  const std::size_t toasts = h.toasts.size();
  h.model.moveWidthSlider(minColumns - 3);
  h.model.moveHeightSlider(minRows);
  EXPECT_EQ(h.model.draft()->changes(), before);
  EXPECT_EQ(h.toasts.size(), toasts);
}

TEST(TablesScreenModel, DragsFromTheViewOutlineTheDropAndPlaceTheTable) {
  Harness h;
  h.model.openEditLayout();
  // A floor table is held where the pointer took it, in cells of the drawn size.
  const QVariantMap floorDrag = h.model.floorDragOf("a", 45, 15, 30);
  EXPECT_TRUE(floorDrag.value("hasGrab").toBool());
  EXPECT_DOUBLE_EQ(floorDrag.value("grabX").toDouble(), 1.5);
  EXPECT_DOUBLE_EQ(floorDrag.value("grabY").toDouble(), 0.5);
  // A tray table with a shape by its footprint's middle; one without a shape carries no grab.
  FloorPlan plan = livePlan();
  plan.tables.push_back(unplaced("sq", TableShape::square));
  h.setLive(plan);
  const QVariantMap shaped = h.model.trayDragOf("sq");
  const QPointF middle = footprintMiddle(TableGeometry::of(TableShape::square, 4, 0));
  EXPECT_DOUBLE_EQ(shaped.value("grabX").toDouble(), middle.x());
  EXPECT_DOUBLE_EQ(shaped.value("grabY").toDouble(), middle.y());
  EXPECT_FALSE(h.model.trayDragOf("c").value("hasGrab").toBool());

  h.model.dragMoved(shaped, {11.5, 11.5});
  EXPECT_TRUE(h.model.dropOutline().value("shown").toBool());
  EXPECT_TRUE(h.model.dropOutline().value("fits").toBool());
  EXPECT_EQ(h.model.dropOutline().value("x").toInt(), 10);
  h.model.dragMoved(shaped, {1.5, 1.5});  // over a
  EXPECT_FALSE(h.model.dropOutline().value("fits").toBool());
  EXPECT_TRUE(h.model.dropOutline().value("shown").toBool());
  h.model.dragLeft();
  EXPECT_FALSE(h.model.dropOutline().value("shown").toBool());

  h.model.dragMoved(shaped, {11.5, 11.5});
  h.model.dragDropped(shaped);
  EXPECT_FALSE(h.model.dropOutline().value("shown").toBool());
  const auto placed = shownTable(h.model, "sq");
  ASSERT_TRUE(placed && placed->placement);
  EXPECT_EQ(placed->placement->column, 10);
  EXPECT_EQ(placed->placement->row, 10);
  EXPECT_EQ(h.model.selectedId(), "sq");
}

// Only a pointer over the room (20 x 20 cells, its far edges included) outlines a drop, and a drop
// lands where the drag last was over it.
TEST(TablesScreenModel, ADragCountsOnlyOverTheRoom) {
  struct Case {
    const char* name;
    std::vector<QPointF> moves;
    bool lands;  // outlined, and put down where the outline was
  };
  const Case cases[] = {
      {"inside", {{11.5, 11.5}}, true},
      {"on the far edges", {{20, 20}}, true},
      {"left of the room", {{-0.1, 5}}, false},
      {"below the room", {{5, 20.1}}, false},
      {"in, then out", {{11.5, 11.5}, {25, 5}}, false},
      {"out, then in", {{25, 5}, {5.5, 5.5}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    FloorPlan plan = livePlan();
    plan.tables.push_back(unplaced("sq", TableShape::square));
    h.setLive(plan);
    h.model.openEditLayout();
    const QVariantMap drag = h.model.trayDragOf("sq");
    for (const QPointF& pointer : c.moves) h.model.dragMoved(drag, pointer);
    const QVariantMap outline = h.model.dropOutline();
    EXPECT_EQ(outline.value("shown").toBool(), c.lands);
    h.model.dragDropped(drag);
    EXPECT_FALSE(h.model.dropOutline().value("shown").toBool());
    const auto table = shownTable(h.model, "sq");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->placement.has_value(), c.lands);
    if (c.lands) {
      EXPECT_EQ(table->placement->column, outline.value("x").toInt());
      EXPECT_EQ(table->placement->row, outline.value("y").toInt());
    }
  }
}

TEST(TablesScreenModel, TheNameFieldKeepsWhatIsTypedUntilAnotherPanelOpens) {
  Harness h;
  h.model.openEditLayout();
  h.model.tapTable("a");
  EXPECT_EQ(h.model.panelNameText(), "T a");
  h.model.panelRename("T b");  // taken: refused by the draft, kept in the field
  EXPECT_FALSE(h.model.panelNameProblem().isEmpty());
  EXPECT_EQ(h.model.panelNameText(), "T b");
  h.model.startAddTable();
  EXPECT_EQ(h.model.panelNameText(), h.model.panelName());
  h.model.tapTable("a");
  EXPECT_EQ(h.model.panelNameText(), "T a");
  h.model.panelRename("Window");
  h.model.tapTable("b");
  EXPECT_EQ(h.model.panelNameText(), "T b");
  h.model.tapTable("a");
  EXPECT_EQ(h.model.panelNameText(), "Window");
}

TEST(TablesScreenModel, ADroppedTableOpensNoPanelInANarrowLayout) {
  Harness h;
  h.model.setFloorWidth(480);
  h.model.openEditLayout();
  h.model.dropTable(LayoutDrag{"a", {}, QPointF(1.5, 1.5)}, {11.5, 11.5});
  EXPECT_EQ(shownTable(h.model, "a")->placement->column, 10);
  EXPECT_FALSE(h.model.selectedId());
  EXPECT_FALSE(h.model.hasPanel());
}

TEST(TablesScreenModel, AddRoomOnTheNoRoomsCardNeedsTheSwitch) {
  Harness h;
  h.setLive(FloorPlan{});
  h.model.pressAddRoomOnCard();
  EXPECT_FALSE(h.model.editing());
  h.model.setMayEditTables(true);
  h.model.pressAddRoomOnCard();
  EXPECT_TRUE(h.model.editing());
}

TEST(TablesScreenModel, TheNoRoomsCardGivesWayToTheTrayWhenTablesWait) {
  Harness h;
  h.setLive(FloorPlan{{unplaced("c")}, {}});
  EXPECT_FALSE(h.model.showsNoRoomsCard());
  EXPECT_FALSE(h.model.hasRoom());
  EXPECT_EQ(idsOf(h.model.trayTables()), std::vector<std::string>{"c"});
  // Taps only: no overlap marks or problems beyond the place.
  ASSERT_EQ(h.model.trayTableList()->rows().size(), 1u);
  EXPECT_FALSE(h.model.trayTableList()->rows()[0].overlapping);
}

}  // namespace
}  // namespace quorvel
