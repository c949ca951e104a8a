/*
 * Drives the floor layout editor through a harness that stands in for the rest of the tables page:
 * it supplies the live plan, records saves and toasts, and can hold, fail or refuse an action. A
 * test opens Edit Layout on the model, edits through the editor, and reads the result back from
 * the model. Changes collect in a draft until Done sends them as one save or Cancel drops them.
 * Tests that need a dialog also make a window; there a press starts a flow that waits on the
 * question, so the flow has to be finished after the answer.
 */
#include "features/tables/presentation/tables_screen_harness.h"

#include "features/tables/models/table_geometry.h"
#include "features/table_service/presentation/floor_view_math.h"

#include <QTest>

namespace quorvel {
namespace {

using namespace tables_screen_testing;

TEST(FloorLayoutEditorModel, CancelLeavesAtOnceWithoutChangesAndAsksWithThem) {
  ScreenWindow w;
  Harness h;
  h.model.openEditLayout();
  // With no change made the flow ends without a question, so it can be finished in the same line
  // as the press.
  w.finish(w.pressRisky(h.editor.cancelAction()));
  EXPECT_FALSE(h.model.editing());
  EXPECT_EQ(w.dialog(), nullptr);

  h.model.openEditLayout();
  h.editor.moveWidthSlider(24);
  // Backing out comes first: it has to leave the draft as it was, so that the second press asks
  // again. Confirming then ends Edit Layout, and the width goes from 24 back to the saved 20.
  for (const bool discard : {false, true}) {
    auto flow = w.pressRisky(h.editor.cancelAction());
    ASSERT_TRUE(w.showing("Discard your changes?"));
    EXPECT_EQ(w.dialog()->property("message").toString(),
              "The floor plan goes back to how it was saved. This can't be undone.");
    EXPECT_EQ(w.dialog()->property("confirmLabel").toString(), "Discard Changes");
    // Button 1 confirms and button 0 backs out, here and in the delete questions below.
    w.press(discard ? 1 : 0);
    w.finish(std::move(flow));
    EXPECT_EQ(h.model.editing(), !discard);
  }
  EXPECT_EQ(h.model.roomColumns(), 20);
}

TEST(FloorLayoutEditorModel, CancelWhileSavingDoesNothing) {
  ScreenWindow w;
  Harness h;
  // Leaves one edit, a room width of 24, in a save that has been started but not answered. That is
  // the state in which Cancel could drop a draft already on its way.
  h.heldSaveOfOneEdit();
  ASSERT_TRUE(h.editor.saving());
  w.finish(w.pressRisky(h.editor.cancelAction()));
  EXPECT_EQ(w.dialog(), nullptr);
  EXPECT_TRUE(h.model.editing());
  EXPECT_EQ(h.model.roomColumns(), 24);

  // The held save now succeeds, and the editor leaves Edit Layout by itself. A single recorded
  // save shows that the ignored Cancel neither stopped nor repeated it.
  h.releaseSave();
  EXPECT_FALSE(h.model.editing());
  EXPECT_EQ(h.saves.size(), 1u);
}

// While the layout saves, the editor takes no edit: one taken then would go with the draft when
// the save succeeds, and the page would leave Edit Layout without it.
TEST(FloorLayoutEditorModel, EditsWhileTheLayoutSavesAreNotTaken) {
  Harness h;
  h.heldSaveOfOneEdit();
  ASSERT_TRUE(h.editor.saving());
  // The slider asks for 30 while the save is out; the room stays at the 24 that is being saved.
  h.editor.moveWidthSlider(30);
  EXPECT_EQ(h.model.roomColumns(), 24);

  h.releaseSave();
  EXPECT_FALSE(h.model.editing());
  // What was saved is the edit made before Done, as the page showed it while saving.
  Harness alone;
  // A second harness makes the same single edit without a held save. Its changes are the
  // reference: had the 30 slipped into the first save, the two would differ.
  alone.model.openEditLayout();
  alone.editor.moveWidthSlider(24);
  alone.editor.pressDone();
  // Fatal checks come before the indexing below, since an empty list of saves would be read out of
  // range.
  ASSERT_EQ(h.saves.size(), 1u);
  ASSERT_EQ(alone.saves.size(), 1u);
  EXPECT_EQ(h.saves[0], alone.saves[0]);
}

TEST(FloorLayoutEditorModel, DoneWithNothingOrOnlyAPendingTableWritesNothing) {
  Harness h;
  h.model.openEditLayout();
  h.editor.startAddTable();
  ASSERT_TRUE(h.editor.pending());
  EXPECT_EQ(h.editor.panelTitle(), "New Table");
  // A table still being added is not yet a change to the plan. Done therefore leaves at once, with
  // no save and no toast to say that something was saved.
  h.editor.pressDone();
  EXPECT_FALSE(h.model.editing());
  EXPECT_TRUE(h.saves.empty());
  EXPECT_TRUE(h.toasts.empty());
}

TEST(FloorLayoutEditorModel, DoneNumbersRoomsWithoutPositions) {
  Harness h;
  FloorPlan plan = livePlan();
  // The user edits nothing in this test. The missing position alone gives Done something to write,
  // so a save with room entries goes out, unlike a Done that finds no changes.
  plan.rooms[0].position.reset();
  h.setLive(plan);
  h.model.openEditLayout();
  h.editor.pressDone();
  ASSERT_EQ(h.saves.size(), 1u);
  EXPECT_FALSE(h.saves[0].rooms.empty());
  EXPECT_EQ(h.lastToast(), "Layout saved.");
}

TEST(FloorLayoutEditorModel, ATypedNameClashBlocksDone) {
  Harness h;
  h.model.openEditLayout();
  h.model.tapTable("a");
  // "T b" is the name of table b, so renaming a to it clashes.
  h.editor.panelRename("T b");
  EXPECT_FALSE(h.editor.panelNameProblem().isEmpty());
  h.editor.pressDone();
  EXPECT_TRUE(h.model.editing());
  EXPECT_TRUE(h.saves.empty());
  // The toast repeats the text shown at the field, so the two have to come from the same message.
  EXPECT_EQ(h.toasts.back(), std::pair(NotifyKind::Error, h.editor.panelNameProblem()));
  // Fixing the name lets Done save.
  h.editor.panelRename("Window");
  EXPECT_TRUE(h.editor.panelNameProblem().isEmpty());
  h.editor.pressDone();
  EXPECT_FALSE(h.model.editing());
  ASSERT_EQ(h.saves.size(), 1u);
  // The save carries changes, not the whole plan: only the renamed table is in it, with its new
  // state in after. The refused "T b" leaves nothing behind.
  ASSERT_EQ(h.saves[0].tables.size(), 1u);
  EXPECT_EQ(h.saves[0].tables[0].after->name, "Window");
}

TEST(FloorLayoutEditorModel, ANewTableNeedsSeatsAndShapeThenItsPanelFollows) {
  Harness h;
  h.model.openEditLayout();
  h.editor.startAddTable();
  // This press is refused. It keeps the table pending and reports both missing fields at once, not
  // just the first.
  h.editor.pressAddPendingTable();
  ASSERT_TRUE(h.editor.pending());
  EXPECT_EQ((QStringList{h.editor.panelSeatsError(), h.editor.panelShapeError()}),
            (QStringList{"Choose the number of seats.", "Choose a shape."}));
  h.editor.panelSeats(2);
  h.editor.chooseShape(int(TableShape::round));
  h.editor.pressAddPendingTable();
  EXPECT_FALSE(h.editor.pending());
  // The added table becomes the selected one, so the panel goes on from adding it to editing it.
  // Its id is new1.
  EXPECT_EQ(h.editor.selectedId(), "new1");
  const auto added = shownTable(h.model, "new1");
  ASSERT_TRUE(added);
  // The table goes straight onto the floor of the shown room and does not wait in the tray.
  ASSERT_TRUE(added->placement);
  EXPECT_EQ(added->placement->roomId, "r1");
}

TEST(FloorLayoutEditorModel, AShapelessTrayDropWaitsForSquareAndLandsCentred) {
  Harness h;
  h.model.openEditLayout();
  const QPointF pointer(10.2, 9.7);
  // Without a shape the drag carries no grab and outlines nothing; the drop waits for a shape.
  const QVariantMap drag = h.editor.trayDragOf("c");
  h.editor.dragMoved(drag, pointer);
  EXPECT_FALSE(h.editor.dropOutline().value("shown").toBool());
  // The drop is accepted although there is nothing to place yet: c is selected, and the hint tells
  // the user what is missing.
  h.editor.dragDropped(drag);
  EXPECT_EQ(h.editor.selectedId(), "c");
  EXPECT_EQ(h.editor.panelHint(), "Choose a shape to place it.");
  h.editor.chooseShape(int(TableShape::square));
  EXPECT_TRUE(h.editor.panelHint().isEmpty());
  const auto placed = shownTable(h.model, "c");
  ASSERT_TRUE(placed && placed->placement && placed->shape);
  // The geometry is known only once the square is chosen, so the grab is worked out here from the
  // footprint's middle.
  const TableGeometry& geometry = TableGeometry::of(TableShape::square, 4, 0);
  // The editor has to keep the pointer of the drop, not a cell, since the cell depends on the
  // shape chosen later. With a middle 1.5 cells in, for example, (10.2, 9.7) gives a corner at
  // 8.7, 8.2 and so cell 9, 8.
  const DropCell expected = dropCell(pointer, footprintMiddle(geometry));
  EXPECT_EQ(placed->placement->column, expected.column);
  EXPECT_EQ(placed->placement->row, expected.row);
  EXPECT_EQ(placed->placement->roomId, "r1");
}

TEST(FloorLayoutEditorModel, DropsOutlineTealOrRedAndPlaceByTheGrab) {
  Harness h;
  // Both held by the middle of their 3 x 3 footprint: 45 px in at 30 px a cell.
  const QVariantMap dragA = h.editor.floorDragOf("a", 45, 45, 30);
  const QVariantMap dragB = h.editor.floorDragOf("b", 45, 45, 30);
  const QVariantMap shapeless = h.editor.trayDragOf("c");
  struct Step {
    bool editing;
    const QVariantMap* drag;
    QPointF pointer;
    QString outline;
  };
  // The order matters, because Edit Layout is opened once and stays open. The first step shows
  // that a drag outlines nothing outside it. For the second, 11.5 less the grab of 1.5 puts the
  // corner at 10. In the third, b is held over the place of a and is blocked at 0,0.
  const Step before[] = {
      {false, &dragA, {12, 12}, "none"},
      {true, &dragA, {11.5, 11.5}, "fits 10,10 3x3"},
      {true, &dragB, {1.5, 1.5}, "blocked 0,0 3x3"},
      {true, &shapeless, {5, 5}, "none"},
  };
  for (const Step& step : before) {
    if (step.editing && !h.model.editing()) h.model.openEditLayout();
    h.editor.dragMoved(*step.drag, step.pointer);
    EXPECT_EQ(outlineOf(h.editor), step.outline) << step.pointer.x() << "," << step.pointer.y();
  }
  // The corner 3.5, 0.5 rounds to 4, 1, which overlaps b. The place a is being dragged from is its
  // own and would not block it.
  h.editor.dragMoved(dragA, {5, 2});
  EXPECT_TRUE(outlineOf(h.editor).startsWith("blocked"));

  // The drop itself carries no pointer: the table goes where the last move put the outline. This
  // move replaces the blocked one above, so that the drop is taken.
  h.editor.dragMoved(dragA, {11.5, 11.5});
  h.editor.dragDropped(dragA);
  EXPECT_EQ(outlineOf(h.editor), "none");
  EXPECT_EQ(shownTable(h.model, "a")->placement->column, 10);
  EXPECT_EQ(h.editor.selectedId(), "a");
  // The next drag sees where a went.
  h.editor.dragMoved(dragB, {1.5, 1.5});
  EXPECT_EQ(outlineOf(h.editor), "fits 0,0 3x3");
  // The cell that was free for a is now taken by it, so the same pointer is blocked for b.
  h.editor.dragMoved(dragB, {11.5, 11.5});
  EXPECT_EQ(outlineOf(h.editor), "blocked 10,10 3x3");
}

TEST(FloorLayoutEditorModel, ARefusedDeleteAsksNothingAndAnAllowedOneIsConfirmed) {
  ScreenWindow w;
  Harness h;
  h.model.openEditLayout();
  h.model.tapTable("b");
  // The harness gives this reason when asked whether the table may be deleted. It has to be heard
  // before the question, or the user would confirm a delete that is then refused.
  h.deleteRefusal = "T b has an open bill.";
  w.finish(w.pressRisky(h.editor.deleteTableAction()));
  EXPECT_EQ(h.lastToast(), "T b has an open bill.");
  EXPECT_EQ(w.dialog(), nullptr);
  EXPECT_TRUE(shownTable(h.model, "b"));

  h.deleteRefusal.reset();
  // Backing out first has to leave b in place and still selected, so the second press can ask
  // about it again. Confirming removes the table and its selection together.
  for (const bool confirm : {false, true}) {
    auto flow = w.pressRisky(h.editor.deleteTableAction());
    ASSERT_TRUE(w.showing("Delete table?"));
    EXPECT_EQ(w.dialog()->property("message").toString(), "\"T b\" will be removed from the floor plan.");
    EXPECT_EQ(w.dialog()->property("confirmLabel").toString(), "Delete Table");
    w.press(confirm ? 1 : 0);
    w.finish(std::move(flow));
    EXPECT_EQ(shownTable(h.model, "b").has_value(), !confirm);
    EXPECT_EQ(h.editor.selectedId().has_value(), !confirm);
  }
}

// Delete Room sits in the Edit Room dialog a tap on the shown room's chip opens.
TEST(FloorLayoutEditorModel, DeletingARoomAsksInItsEditDialogAndShowsTheFirst) {
  ScreenWindow w;
  Harness h;
  // The Edit Room dialog opens over the model's own window, through its engine.
  QQmlEngine::setContextForObject(&h.model, w.engine.rootContext());
  h.model.setView(w.screen);
  h.model.openEditLayout();
  // Room r1 still has tables: the draft refuses and nothing is asked.
  h.model.pressChip("r1");
  ASSERT_TRUE(w.showing("Edit Room"));
  // The button's action is reached through the dialog's prompt object, as QML properties read by
  // name. The dialog hands out no C++ type for it here.
  QObject* deleteRoom = w.dialog()->property("prompt").value<QObject*>()->property("riskyAction").value<QObject*>();
  ASSERT_NE(deleteRoom, nullptr);
  w.pressInDialog(deleteRoom);
  // The refusal arrives through the event loop, so the test waits for the toast instead of reading
  // it at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !h.toasts.empty(); }, 2000));
  EXPECT_EQ(h.toasts.back(), std::pair(NotifyKind::Error, QStringLiteral("Move or delete its tables first.")));
  EXPECT_EQ(w.dialog()->property("title").toString(), "Edit Room");
  EXPECT_EQ(h.model.chipLabels(), (QStringList{"Room r1", "Room r2"}));
  // The refusal left the dialog open. It has to be gone before the next chip is pressed, or the
  // next showing check could find this one.
  QMetaObject::invokeMethod(w.dialog(), "close");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.dialog() == nullptr; }, 2000));

  FloorPlan plan = livePlan();
  plan.tables.erase(plan.tables.begin() + 2);  // r2 empty
  // The live plan changes while Edit Layout is open, and the draft takes the change up: r2 can now
  // be deleted without opening the editor again.
  h.setLive(plan);
  // The room has to be the shown one first, since it is a press on the shown room's chip that
  // opens its dialog.
  h.model.selectRoom("r2");
  h.model.pressChip("r2");
  ASSERT_TRUE(w.showing("Edit Room"));
  // Read again from the new dialog, because the earlier action belonged to the one that was
  // closed.
  deleteRoom = w.dialog()->property("prompt").value<QObject*>()->property("riskyAction").value<QObject*>();
  w.pressInDialog(deleteRoom);
  ASSERT_TRUE(w.showing("Delete room?"));
  EXPECT_EQ(w.dialog()->property("message").toString(), "\"Room r2\" will be removed from the floor plan.");
  w.press(1);
  // The question closes, then the Edit Room dialog with it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.dialog() == nullptr; }, 2000));
  EXPECT_EQ(h.model.chipLabels(), QStringList{"Room r1"});
  // The deleted room was the one on screen, so the floor has to move to a room that still exists.
  EXPECT_EQ(h.model.shownRoomId(), "r1");
}

// Add Room's chip asks for the name: a name taken keeps the dialog open with the draft's refusal,
// a new one adds the room, shows it and closes the dialog.
TEST(FloorLayoutEditorModel, AddRoomAsksForTheNameAndShowsTheNewRoom) {
  ScreenWindow w;
  Harness h;
  QQmlEngine::setContextForObject(&h.model, w.engine.rootContext());
  h.model.setView(w.screen);
  h.editor.pressAddRoom();  // only in Edit Layout
  EXPECT_EQ(w.dialog(), nullptr);
  h.model.openEditLayout();
  h.editor.pressAddRoom();
  ASSERT_TRUE(w.showing("Add Room"));
  QObject* prompt = w.dialog();
  const auto submit = [&](const QString& typed) {
    // The text input inside the prompt is found by its class name, since that class is not part of
    // Qt Quick's public C++ headers. Setting its text stands in for typing.
    for (QQuickItem* item : prompt->findChildren<QQuickItem*>())
      if (item->inherits("QQuickTextInput")) item->setProperty("text", typed);
    QMetaObject::invokeMethod(prompt, "pressAction", Q_ARG(QVariant, prompt->property("submitAction")));
  };
  // The spaces around the name do not make it a new one: it is compared as "Room r1", which is
  // taken.
  submit(" Room r1 ");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !h.toasts.empty(); }, 2000));
  EXPECT_EQ(h.toasts.back(), std::pair(NotifyKind::Error, QStringLiteral("This room already exists.")));
  // Still the same dialog object, not a new one with the same title. The second submit relies on
  // this, as it uses the prompt pointer again.
  EXPECT_EQ(w.dialog(), prompt);
  EXPECT_EQ(h.model.chipLabels(), (QStringList{"Room r1", "Room r2"}));

  submit("Patio");
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.dialog() == nullptr; }, 2000));
  EXPECT_TRUE(h.model.chipLabels().contains("Patio"));
  ASSERT_TRUE(h.model.shownRoom());
  EXPECT_EQ(h.model.shownRoom()->label(), "Patio");
}

TEST(FloorLayoutEditorModel, AnotherRoomInThePanelMovesTheTableAndTheFloorFollows) {
  Harness h;
  h.model.openEditLayout();
  h.model.tapTable("a");
  // The table leaves r1 for r2, and the shown room changes with it. Otherwise the selected table
  // would no longer be on the floor the user is looking at.
  h.editor.panelRoom("r2");
  EXPECT_EQ(h.model.shownRoomId(), "r2");
  EXPECT_EQ(*shownTable(h.model, "a")->roomId(), "r2");
}

TEST(FloorLayoutEditorModel, AFailedSaveKeepsEveryEditAndDoneWorksAgain) {
  Harness h;
  h.model.openEditLayout();
  h.model.tapTable("a");
  h.editor.moveWidthSlider(30);
  h.editor.moveHeightSlider(24);
  // Set before Done so that the save is answered with this error; the editor shows the text as it
  // is.
  h.saveFails = "The floor plan changed on another till.";
  h.editor.pressDone();
  EXPECT_EQ(h.toasts.back(), std::pair(NotifyKind::Error, QStringLiteral("The floor plan changed on another till.")));
  EXPECT_TRUE(h.model.editing());
  // The saving state has to end on a failure too, because edits and Cancel are ignored while it
  // lasts.
  EXPECT_FALSE(h.editor.saving());
  EXPECT_EQ(h.editor.selectedId(), "a");
  EXPECT_EQ(h.model.roomColumns(), 30);

  h.saveFails.reset();
  h.editor.pressDone();
  // The harness records failed saves as well, which gives two. Their being equal shows that the
  // failure took nothing out of the draft and added nothing to it.
  EXPECT_EQ(h.saves.size(), 2u);
  EXPECT_EQ(h.saves[0], h.saves[1]);
  EXPECT_FALSE(h.model.editing());
}

TEST(FloorLayoutEditorModel, EditsAfterEditLayoutClosedAreRefused) {
  Harness h;
  // Edit Layout was not opened in this test, so there is no draft to take the change. The call
  // reports that by its result as well as by the toast.
  EXPECT_FALSE(h.editor.renameRoom("r1", "Bar"));
  EXPECT_EQ(h.lastToast(), "Edit Layout is closed. Open it again to change rooms.");
  // Cleared so that the next toast can only come from the chip drop, as both calls give the same
  // text.
  h.toasts.clear();
  h.editor.dropRoomOnChip("r2", "r1");
  EXPECT_EQ(h.lastToast(), "Edit Layout is closed. Open it again to change rooms.");
}

TEST(FloorLayoutEditorModel, AScreenGoneDuringAQuestionIsNotTouched) {
  ScreenWindow w;
  // On the heap so that it can be destroyed while the question is open. The window is declared
  // first and outlives it.
  auto h = std::make_unique<Harness>();
  h->model.openEditLayout();
  h->editor.moveWidthSlider(24);
  auto flow = w.pressRisky(h->editor.cancelAction());
  ASSERT_TRUE(w.showing("Discard your changes?"));
  h.reset();
  // Confirming is the answer that would go on to discard the draft, so it is the one that could
  // reach into the destroyed model.
  w.press(1);
  w.finish(std::move(flow));  // must not touch the gone screen (ASan would tell)
  // The bar has to be unlocked on this way out too, although the screen that started the flow is
  // gone.
  EXPECT_FALSE(w.bar.locked());
}

TEST(FloorLayoutEditorModel, TheNewTablePanelShowsItsErrorsOnlyAfterAddTable) {
  Harness h;
  h.model.openEditLayout();
  h.editor.startAddTable();
  EXPECT_TRUE(h.editor.panelAdding());
  // A new table starts with a proposed name, so only seats and shape are left for the user to fill
  // in.
  EXPECT_EQ(h.editor.panelName(), QString::fromStdString(h.editor.pending()->name));
  EXPECT_EQ(h.editor.panelNameText(), h.editor.panelName());
  // Only the room it is added to is offered.
  ASSERT_EQ(h.editor.panelRooms()->rows().size(), 1u);
  EXPECT_EQ(h.editor.panelRooms()->rows()[0].roomId, "r1");
  EXPECT_EQ(h.editor.panelRooms()->rows()[0].label, "Room r1");
  EXPECT_TRUE(h.editor.panelShapeError().isEmpty());
  EXPECT_TRUE(h.editor.panelErrorField().isEmpty());

  // Add Table goes to the topmost field that shows an error.
  h.editor.pressAddPendingTable();
  EXPECT_EQ(h.editor.panelSeatsError(), "Choose the number of seats.");
  EXPECT_EQ(h.editor.panelShapeError(), "Choose a shape.");
  EXPECT_TRUE(h.editor.panelRoomError().isEmpty());
  // Both seats and shape show an error here, and seats comes first.
  EXPECT_EQ(h.editor.panelErrorField(), "seats");
  const QString proposed = h.editor.panelName();
  // A taken name puts an error above the seats error, so the field to go to moves up to the name
  // although seats is still missing.
  h.editor.panelRename(QString::fromStdString(livePlan().tables[0].name));
  EXPECT_EQ(h.editor.panelErrorField(), "name");
  h.editor.panelRename(proposed);
  // With the name restored and seats chosen, shape is the one error left. The order from the top
  // is name, seats, shape.
  h.editor.panelSeats(6);
  EXPECT_TRUE(h.editor.panelSeatsError().isEmpty());
  EXPECT_EQ(h.editor.panelErrorField(), "shape");
  EXPECT_EQ(h.editor.panelSeatsValue().toInt(), 6);
  // The pending table's room chip does nothing.
  h.editor.panelRoom("r2");
  EXPECT_EQ(h.editor.panelRoomId(), "r1");
  h.editor.chooseShape(int(TableShape::long_));
  h.editor.pressAddPendingTable();
  EXPECT_FALSE(h.editor.panelAdding());
  EXPECT_EQ(h.editor.selectedId(), "new1");
  EXPECT_TRUE(h.editor.panelShapeError().isEmpty());
  EXPECT_TRUE(h.editor.panelPlaced());
  // A table of the plan offers every room.
  EXPECT_EQ(h.editor.panelRooms()->rows().size(), 2u);
}

TEST(FloorLayoutEditorModel, SlidersReportWholeSizesNeverBelowTheMinimumAndStaySilentAtIt) {
  Harness h;
  h.model.openEditLayout();
  // Tables a and b reach column 6 and row 3 of room r1.
  const int minColumns = h.editor.minimumColumns();
  const int minRows = h.editor.minimumRows();
  struct Case {
    bool width;
    double moved;
    int columns;
    int rows;
  };
  // The cases share one harness and build on each other: a width move leaves the rows alone, and
  // the other way round. 30.4 rounds down to 30 and 41.6 up to 42, while 2 and 0 are raised to the
  // minimum.
  const Case cases[] = {
      {true, 30.4, 30, 20},
      {true, 2, minColumns, 20},
      {false, 41.6, minColumns, 42},
      {false, 0, minColumns, minRows},
  };
  for (const Case& each : cases) {
    if (each.width)
      h.editor.moveWidthSlider(each.moved);
    else
      h.editor.moveHeightSlider(each.moved);
    EXPECT_EQ(h.model.roomColumns(), each.columns) << each.moved;
    EXPECT_EQ(h.model.roomRows(), each.rows) << each.moved;
  }
  // At the minimum already: nothing is reported, so no edit and no toast.
  const FloorPlanChanges before = h.editor.draft()->changes();
  const std::size_t toasts = h.toasts.size();
  // Three below the minimum is raised to the minimum, which is the width already set. The move
  // comes to no change, as does the height set to its own minimum.
  h.editor.moveWidthSlider(minColumns - 3);
  h.editor.moveHeightSlider(minRows);
  EXPECT_EQ(h.editor.draft()->changes(), before);
  EXPECT_EQ(h.toasts.size(), toasts);
}

TEST(FloorLayoutEditorModel, DragsFromTheViewOutlineTheDropAndPlaceTheTable) {
  Harness h;
  h.model.openEditLayout();
  // A floor table is held where the pointer took it, in cells of the drawn size.
  const QVariantMap floorDrag = h.editor.floorDragOf("a", 45, 15, 30);
  EXPECT_TRUE(floorDrag.value("hasGrab").toBool());
  EXPECT_DOUBLE_EQ(floorDrag.value("grabX").toDouble(), 1.5);
  EXPECT_DOUBLE_EQ(floorDrag.value("grabY").toDouble(), 0.5);
  // A tray table with a shape by its footprint's middle; one without a shape carries no grab.
  FloorPlan plan = livePlan();
  // This table has a shape but no place, so it sits in the tray and can still be outlined, unlike
  // c.
  plan.tables.push_back(unplaced("sq", TableShape::square));
  h.setLive(plan);
  const QVariantMap shaped = h.editor.trayDragOf("sq");
  const QPointF middle = footprintMiddle(TableGeometry::of(TableShape::square, 4, 0));
  EXPECT_DOUBLE_EQ(shaped.value("grabX").toDouble(), middle.x());
  EXPECT_DOUBLE_EQ(shaped.value("grabY").toDouble(), middle.y());
  EXPECT_FALSE(h.editor.trayDragOf("c").value("hasGrab").toBool());

  h.editor.dragMoved(shaped, {11.5, 11.5});
  EXPECT_TRUE(h.editor.dropOutline().value("shown").toBool());
  EXPECT_TRUE(h.editor.dropOutline().value("fits").toBool());
  // The outline's x is the corner of the footprint, not the pointer's 11.5.
  EXPECT_EQ(h.editor.dropOutline().value("x").toInt(), 10);
  h.editor.dragMoved(shaped, {1.5, 1.5});  // over a
  // A blocked place is still outlined, only marked as not fitting. Off the room there is no
  // outline at all.
  EXPECT_FALSE(h.editor.dropOutline().value("fits").toBool());
  EXPECT_TRUE(h.editor.dropOutline().value("shown").toBool());
  h.editor.dragMoved(shaped, {-1, -1});  // off the room
  EXPECT_FALSE(h.editor.dropOutline().value("shown").toBool());

  // The move off the room gave up the earlier place, so the table has to be brought back over the
  // floor before the drop.
  h.editor.dragMoved(shaped, {11.5, 11.5});
  h.editor.dragDropped(shaped);
  EXPECT_FALSE(h.editor.dropOutline().value("shown").toBool());
  const auto placed = shownTable(h.model, "sq");
  ASSERT_TRUE(placed && placed->placement);
  EXPECT_EQ(placed->placement->column, 10);
  EXPECT_EQ(placed->placement->row, 10);
  EXPECT_EQ(h.editor.selectedId(), "sq");
}

// Only a pointer over the room (20 x 20 cells, its far edges included) outlines a drop, and a drop
// lands where the drag last was over it.
TEST(FloorLayoutEditorModel, ADragCountsOnlyOverTheRoom) {
  struct Case {
    const char* name;
    std::vector<QPointF> moves;
    bool lands;  // outlined, and put down where the outline was
  };
  // The last move decides. After "in, then out" the earlier cell must not be used, and "out, then
  // in" must land as if the drag had stayed inside. On the far edges the pointer is at exactly 20,
  // which still counts as over the room.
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
    const QVariantMap drag = h.editor.trayDragOf("sq");
    for (const QPointF& pointer : c.moves) h.editor.dragMoved(drag, pointer);
    // Copied before the drop, because the drop clears the outline and the placed cell is compared
    // with it below.
    const QVariantMap outline = h.editor.dropOutline();
    EXPECT_EQ(outline.value("shown").toBool(), c.lands);
    h.editor.dragDropped(drag);
    EXPECT_FALSE(h.editor.dropOutline().value("shown").toBool());
    const auto table = shownTable(h.model, "sq");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->placement.has_value(), c.lands);
    if (c.lands) {
      EXPECT_EQ(table->placement->column, outline.value("x").toInt());
      EXPECT_EQ(table->placement->row, outline.value("y").toInt());
    }
  }
}

TEST(FloorLayoutEditorModel, TheNameFieldKeepsWhatIsTypedUntilAnotherPanelOpens) {
  Harness h;
  h.model.openEditLayout();
  h.model.tapTable("a");
  EXPECT_EQ(h.editor.panelNameText(), "T a");
  h.editor.panelRename("T b");  // taken: refused by the draft, kept in the field
  EXPECT_FALSE(h.editor.panelNameProblem().isEmpty());
  EXPECT_EQ(h.editor.panelNameText(), "T b");
  // Opening the panel for a new table throws away the typed text, and the field starts from the
  // proposed name.
  h.editor.startAddTable();
  EXPECT_EQ(h.editor.panelNameText(), h.editor.panelName());
  // Back on a, the field shows the draft's name again: the refused "T b" was only ever in the
  // field.
  h.model.tapTable("a");
  EXPECT_EQ(h.editor.panelNameText(), "T a");
  // This name is free, so it goes into the draft and is still there after a visit to b.
  h.editor.panelRename("Window");
  h.model.tapTable("b");
  EXPECT_EQ(h.editor.panelNameText(), "T b");
  h.model.tapTable("a");
  EXPECT_EQ(h.editor.panelNameText(), "Window");
}

TEST(FloorLayoutEditorModel, ADroppedTableOpensNoPanelInANarrowLayout) {
  Harness h;
  // Set before the editor opens. At this width the page has the narrow layout, where a drop must
  // not bring up the panel.
  h.model.setFloorWidth(480);
  h.model.openEditLayout();
  const QVariantMap drag = h.editor.floorDragOf("a", 45, 45, 30);
  h.editor.dragMoved(drag, {11.5, 11.5});
  h.editor.dragDropped(drag);
  EXPECT_EQ(shownTable(h.model, "a")->placement->column, 10);
  // The table has moved as in a wide layout, but it is not selected, and with no selection there
  // is no panel.
  EXPECT_FALSE(h.editor.selectedId());
  EXPECT_FALSE(h.editor.hasPanel());
}

}  // namespace
}  // namespace quorvel
