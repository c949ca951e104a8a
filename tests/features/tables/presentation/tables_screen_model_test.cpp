/*
 * Drives the Tables page model directly, with no window, through a harness whose hooks record
 * toasts, opened details and navigations. Each test builds its own harness over a plan of two
 * rooms, changes the live plan, the width or the mode, and reads back what the page would show.
 * Edit Layout works on a draft reached through the same model, so several tests compare service
 * mode with editing in one run.
 */
#include "features/tables/presentation/tables_screen_harness.h"
#include "support/run_task.h"

#include <QSignalSpy>

namespace quorvel {
namespace {

using namespace tables_screen_testing;
using testing::runTask;

TEST(TablesScreenModel, BreakpointsMoveTheActionsAndHideTheFloorBehindAPanel) {
  Harness h;
  // Both limits are inclusive on the wide side: 900 keeps the actions beside the chips and 899
  // moves them below, while narrow starts only under 600.
  h.model.setFloorWidth(900);
  EXPECT_FALSE(h.model.actionsBelowChips());
  h.model.setFloorWidth(899);
  EXPECT_TRUE(h.model.actionsBelowChips());
  EXPECT_FALSE(h.model.narrow());

  h.model.openEditLayout();
  h.model.tapTable("a");
  // Table a's panel is open here, so 599 hides the floor as well, and closing the panel brings the
  // floor back at the same width.
  h.model.setFloorWidth(600);
  EXPECT_FALSE(h.model.narrow());
  EXPECT_FALSE(h.model.floorHidden());
  h.model.setFloorWidth(599);
  EXPECT_TRUE(h.model.narrow());
  EXPECT_TRUE(h.model.floorHidden());
  h.editor.panelClose();
  EXPECT_FALSE(h.model.floorHidden());
}

TEST(TablesScreenModel, ChipsFollowRoomOrderWithTheOpenBillMarkInBothModes) {
  Harness h;
  FloorPlan plan = livePlan();
  // The order is turned round while occupied table b stays in r1, so the mark has to follow its
  // room to the second chip.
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
  h.editor.dropRoomOnChip("r1", "r2");
  EXPECT_EQ(h.model.chipLabels(), (QStringList{"Room r1", "Room r2"}));
  EXPECT_EQ(chipOpenMarks(h.model), (std::vector<bool>{true, false}));
  h.model.selectRoom("r2");
  EXPECT_EQ(h.model.shownRoomId(), "r2");
  // The single move comes from the drop; selecting r2 afterwards adds no signal.
  EXPECT_EQ(moved.count(), 1);
  EXPECT_EQ(reset.count() + changed.count(), 0);
  // A chip dropped on itself does nothing.
  h.editor.dropRoomOnChip("r1", "r1");
  EXPECT_EQ(h.model.chipLabels(), (QStringList{"Room r1", "Room r2"}));
  h.editor.dropRoomOnChip("r1", "gone");
  EXPECT_EQ(h.lastToast(), "This room no longer exists.");
}

TEST(TablesScreenModel, ASelectedRoomDeletedElsewhereFallsBackToTheFirst) {
  Harness h;
  h.model.selectRoom("r2");
  EXPECT_EQ(h.model.shownRoomId(), "r2");
  FloorPlan plan = livePlan();
  // Table d still names r2 in its placement, yet the selection must not stay on a room that has
  // gone.
  plan.rooms.pop_back();
  h.setLive(plan);
  EXPECT_EQ(h.model.shownRoomId(), "r1");
}

TEST(TablesScreenModel, OverlapsGiveTheMessageAndComeFirstInTheTray) {
  Harness h;
  EXPECT_TRUE(h.model.overlapMessage().isEmpty());
  FloorPlan plan = livePlan();
  // Table e covers rows 1 to 3 of columns 0 to 2, a covers rows 0 to 2 there, and b begins at
  // column 3.
  plan.tables.push_back(squareAt("e", 0, 1));  // over a only
  h.setLive(plan);
  EXPECT_EQ(h.model.overlapMessage(), "Some tables overlap. Move them in Edit Layout.");
  EXPECT_EQ(h.model.overlapping(), (std::vector<std::string>{"a", "e"}));
  EXPECT_EQ(idsOf(h.model.trayTables()), (std::vector<std::string>{"a", "e", "c"}));
  // The other room has no overlap.
  h.model.selectRoom("r2");
  EXPECT_TRUE(h.model.overlapMessage().isEmpty());
  // Table c has no place in any room, so it stays in the tray whichever room is shown.
  EXPECT_EQ(idsOf(h.model.trayTables()), (std::vector<std::string>{"c"}));
}

TEST(TablesScreenModel, NoRoomsShowsTheCardOnlyOutsideEditLayout) {
  Harness h;
  h.setLive(FloorPlan{});
  EXPECT_TRUE(h.model.showsNoRoomsCard());
  h.model.openEditLayout();
  EXPECT_FALSE(h.model.showsNoRoomsCard());
  EXPECT_TRUE(h.editor.addRoom("Patio"));
  EXPECT_EQ(h.model.chipLabels(), QStringList{"Patio"});
  // The id is the harness's first, made by its counter.
  EXPECT_EQ(h.model.shownRoomId(), "room1");
}

TEST(TablesScreenModel, TheDeepLinkOpensTheTableOnceAndGoesBackToTables) {
  struct Case {
    std::optional<std::string> id;
    bool pay;
    std::vector<std::pair<std::string, bool>> shown;
  };
  // Ids are trimmed before use, and a blank or absent one opens nothing and leaves the location
  // alone.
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
  // Outside Edit Layout a press pans wherever it lands; in it, a press on a table drags the table.
  EXPECT_TRUE(h.model.pressPans(true));
  h.model.tapTable("b");
  EXPECT_EQ(h.detailsShown, (std::vector<std::pair<std::string, bool>>{{"b", false}}));
  h.model.openEditLayout();
  EXPECT_FALSE(h.model.pressPans(true));
  EXPECT_TRUE(h.model.pressPans(false));
  h.model.tapTable("b");
  // The count is still the one from service mode: the second tap selected the table and opened no
  // details.
  EXPECT_EQ(h.detailsShown.size(), 1u);
  EXPECT_EQ(h.editor.selectedId(), "b");
  EXPECT_EQ(h.editor.panelTitle(), "Table");
}

TEST(TablesScreenModel, AddRoomOnTheNoRoomsCardNeedsTheSwitch) {
  Harness h;
  h.setLive(FloorPlan{});
  h.model.pressAddRoomOnCard();
  // The switch starts off, so this first press must change nothing.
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
