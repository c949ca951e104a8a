#include "features/tables/models/floor_plan_draft.h"

#include "core/errors/exceptions.h"
#include "features/tables/models/table_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvel {
namespace {

// A 4-seat square table has a 3 x 3 footprint.
TableModel squareAtForDraft(std::string id, int column, int row, std::string roomId = "r1") {
  TableModel table;
  table.id = id;
  table.name = "T " + id;
  table.seats = 4;
  table.shape = TableShape::square;
  table.placement = TablePlacement{std::move(roomId), column, row, 0};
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

RoomModel roomFloorPlanDraft(std::string id, int columns = 20, int rows = 20, std::optional<int> position = std::nullopt) {
  return RoomModel{id, "Room " + id, columns, rows, position};
}

std::string outcome(const DraftResult& result) {
  if (const auto* refused = std::get_if<DraftRefused>(&result)) return refused->message;
  const auto& accepted = std::get<DraftAccepted>(result);
  return accepted.message ? "accepted: " + *accepted.message : "accepted";
}

FloorPlanDraft draftOf(const DraftResult& result) {
  if (const auto* refused = std::get_if<DraftRefused>(&result)) {
    ADD_FAILURE() << "refused: " << refused->message;
    return {};
  }
  return std::get<DraftAccepted>(result).draft;
}

std::vector<std::string> roomOrder(const FloorPlan& plan) {
  std::vector<std::string> out;
  for (const RoomModel& each : plan.rooms)
    out.push_back(each.id + "@" + (each.position ? std::to_string(*each.position) : "-"));
  return out;
}

// The live plan most cases start from: room r1 (20 x 20) with tables a at (0, 0) and b at (3, 0),
// room r2 (12 x 12) empty, and table c in Not Placed without a shape.
FloorPlan livePlan() {
  TableModel a = squareAtForDraft("a", 0, 0);
  a.status = TableStatus::occupied;
  return FloorPlan{{a, squareAtForDraft("b", 3, 0), unplaced("c")}, {roomFloorPlanDraft("r1"), roomFloorPlanDraft("r2", 12, 12)}};
}

TEST(FloorPlanDraft, EveryRefusalAndNote) {
  const FloorPlan live = livePlan();
  using Edit = std::function<DraftResult(const FloorPlanDraft&)>;
  const FloorPlanDraft empty;
  FloorPlan full{{}, {roomFloorPlanDraft("r1", 12, 12)}};
  for (int c = 0; c < 12; c += 3)
    for (int r = 0; r < 12; r += 3) full.tables.push_back(squareAtForDraft("f" + std::to_string(c) + std::to_string(r), c, r));
  struct Case {
    std::string what;
    Edit edit;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"room name blank", [&](auto& d) { return d.addRoom(live, " \t", "r9"); }, "Enter a room name."},
      {"room name of another in other capitals and spacing",
       [&](auto& d) { return d.addRoom(live, "ROOM  R2", "r9"); }, "This room already exists."},
      {"rename blank", [&](auto& d) { return d.renameRoom(live, "r1", ""); }, "Enter a room name."},
      {"rename a gone room", [&](auto& d) { return d.renameRoom(live, "gone", "Patio"); }, "This room no longer exists."},
      {"rename to its own name, other spacing", [&](auto& d) { return d.renameRoom(live, "r1", " room R1 "); }, "accepted"},
      {"rename to another's name", [&](auto& d) { return d.renameRoom(live, "r1", "room r2"); }, "This room already exists."},
      {"shrink a gone room", [&](auto& d) { return d.resizeRoom(live, "gone", 12, 12); }, "This room no longer exists."},
      {"shrink to the smallest grid", [&](auto& d) { return d.resizeRoom(live, "r1", 12, 12); }, "accepted"},
      {"move a gone room", [&](auto& d) { return d.moveRoom(live, "gone", 0); }, "This room no longer exists."},
      {"delete a room with a table", [&](auto& d) { return d.deleteRoom(live, "r1"); }, "Move or delete its tables first."},
      {"delete a gone room", [&](auto& d) { return d.deleteRoom(live, "gone"); }, "This room no longer exists."},
      {"delete an empty room", [&](auto& d) { return d.deleteRoom(live, "r2"); }, "accepted"},
      {"add a table to a gone room",
       [&](auto& d) { return d.addTable(live, "n", "New", "gone", 4, TableShape::round); }, "This room no longer exists."},
      {"add a table with a taken name",
       [&](auto& d) { return d.addTable(live, "n", "t  A", "r1", 4, TableShape::round); },
       "There's already a table called t  A."},
      {"add a table without a name", [&](auto& d) { return d.addTable(live, "n", " ", "r1", 4, TableShape::round); },
       "Table name is required."},
      {"add a table to a full room",
       [&](auto& d) { return d.addTable(full, "n", "Nine", "r1", 4, TableShape::square); },
       "accepted: There's no space for Nine. It's in Not Placed."},
      {"rename a table to another's", [&](auto& d) { return d.updateTable(live, "a", {.name = "T B"}); },
       "There's already a table called T B."},
      {"rename a table to its own in capitals", [&](auto& d) { return d.updateTable(live, "a", {.name = "t a"}); },
       "accepted"},
      {"move to a gone room", [&](auto& d) { return d.updateTable(live, "a", {.roomId = "gone"}); },
       "This room no longer exists."},
      {"move a table without a shape", [&](auto& d) { return d.updateTable(live, "c", {.roomId = "r2"}); },
       "Choose a shape to place it."},
      {"move a table without a shape, giving one",
       [&](auto& d) { return d.updateTable(live, "c", {.roomId = "r2", .shape = TableShape::round}); }, "accepted"},
      {"grow into a neighbour", [&](auto& d) { return d.updateTable(live, "a", {.seats = 12}); },
       "accepted: T a moved to make room."},
      {"grow where there is no room", [&](auto& d) { return d.updateTable(full, "f00", {.seats = 12}); },
       "There's no space for this table. Make the room bigger."},
      {"place in a gone room", [&](auto& d) { return d.placeAt(live, "b", 0, "gone", 0); }, "This room no longer exists."},
      {"drop onto another table", [&](auto& d) { return d.placeAt(live, "b", 1, "r1", 1); }, "Tables can't overlap."},
      {"drop over the right edge slides in", [&](auto& d) { return d.placeAt(live, "b", 19, "r1", 5); }, "accepted"},
  };
  for (const Case& each : cases) EXPECT_EQ(outcome(each.edit(empty)), each.expected) << each.what;

  // A refused drop names the footprint in the way; a drop past the edge lands inside.
  const auto refused = std::get<DraftRefused>(empty.placeAt(live, "b", 1, "r1", 1));
  EXPECT_EQ(refused.conflict, (CellRect{1, 1, 4, 4}));
  const FloorPlan slid = draftOf(empty.placeAt(live, "b", 19, "r1", 5)).apply(live);
  EXPECT_EQ(slid.table("b")->placement, (TablePlacement{"r1", 17, 5, 0}));
  // Shrinking to exactly the tables' edge is accepted, one less is not.
  TableModel far = squareAtForDraft("far", 13, 14);
  const FloorPlan wide{{far}, {roomFloorPlanDraft("r1", 30, 30)}};
  EXPECT_EQ(outcome(empty.resizeRoom(wide, "r1", 16, 17)), "accepted");
  EXPECT_EQ(outcome(empty.resizeRoom(wide, "r1", 15, 17)), "Move its tables first.");
  EXPECT_EQ(outcome(empty.resizeRoom(wide, "r1", 16, 16)), "Move its tables first.");
  // The table that could not be placed keeps its shape, in Not Placed.
  const FloorPlan withNine = draftOf(empty.addTable(full, "n", "Nine", "r1", 4, TableShape::square)).apply(full);
  const TableModel* nine = withNine.table("n");
  ASSERT_NE(nine, nullptr);
  EXPECT_FALSE(nine->placement);
  EXPECT_EQ(nine->shape, TableShape::square);
}

// A new table is not dropped against the others, on the row under them where their names are
// drawn: it keeps a cell clear around them and two under them, and only a crowded room packs it
// in wherever it fits.
TEST(FloorPlanDraft, ANewTableLeavesTheOthersTheirNames) {
  const FloorPlanDraft empty;
  const auto placedAt = [&](const FloorPlan& live) {
    const FloorPlan after = draftOf(empty.addTable(live, "n", "New", "r1", 4, TableShape::square)).apply(live);
    return after.table("n")->placement;
  };
  // An empty corner takes it where asked.
  EXPECT_EQ(placedAt(FloorPlan{{}, {roomFloorPlanDraft("r1", 12, 12)}}), (TablePlacement{"r1", 0, 0, 0}));
  // A table in the corner: the new one stands a cell away beside it, not touching it or under it.
  const FloorPlan corner{{squareAtForDraft("a", 0, 0)}, {roomFloorPlanDraft("r1", 12, 12)}};
  const auto spaced = placedAt(corner);
  ASSERT_TRUE(spaced);
  const CellRect kept{-1, -1, 4, 5};
  const CellRect landed{spaced->column, spaced->row, spaced->column + 3, spaced->row + 3};
  EXPECT_FALSE(landed.overlaps(kept)) << spaced->column << "," << spaced->row;
  // A room with room only next to the table: packed in there.
  const FloorPlan tight{{squareAtForDraft("a", 0, 0)}, {roomFloorPlanDraft("r1", 6, 3)}};
  EXPECT_EQ(placedAt(tight), (TablePlacement{"r1", 3, 0, 0}));
}

TEST(FloorPlanDraft, ProgrammingErrorsThrow) {
  const FloorPlan live = livePlan();
  const FloorPlanDraft empty;
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"room id taken", [&] { empty.addRoom(live, "Patio", "r1"); }},
      {"columns", [&] { empty.resizeRoom(live, "r1", 11, 20); }},
      {"rows", [&] { empty.resizeRoom(live, "r1", 20, 101); }},
      {"seats of a new table", [&] { empty.addTable(live, "n", "New", "r1", 21, TableShape::round); }},
      {"table id taken", [&] { empty.addTable(live, "a", "New", "r1", 4, TableShape::round); }},
      {"seats of a change", [&] { empty.updateTable(live, "a", {.seats = 0}); }},
      {"a missing table", [&] { empty.updateTable(live, "gone", {.seats = 2}); }},
      {"placing without any shape", [&] { empty.placeAt(live, "c", 0, "r2", 0); }},
  };
  for (const auto& [what, edit] : cases) EXPECT_THROW(edit(), ArgumentError) << what;
  EXPECT_THROW(empty.rotate(live, "c"), StateError);
}

TEST(FloorPlanDraft, RoomsAreNumberedInDisplayOrder) {
  // No positions: display order is by name.
  const FloorPlan live{{}, {roomFloorPlanDraft("b"), roomFloorPlanDraft("a")}};
  const FloorPlanDraft added = draftOf(FloorPlanDraft().addRoom(live, " Patio ", "new"));
  const FloorPlan plan = added.apply(live);
  EXPECT_EQ(roomOrder(plan), (std::vector<std::string>{"b@1", "a@0", "new@2"}));
  EXPECT_EQ(*plan.room("new"), (RoomModel{"new", "Patio", 32, 18, 2}));

  const FloorPlanDraft moved = draftOf(added.moveRoom(live, "new", -5));
  EXPECT_EQ(roomOrder(moved.apply(live)), (std::vector<std::string>{"b@2", "a@1", "new@0"}));
  EXPECT_EQ(roomOrder(draftOf(added.moveRoom(live, "a", 99)).apply(live)),
            (std::vector<std::string>{"b@0", "a@2", "new@1"}));

  // numberRooms touches only rooms off their place.
  const FloorPlan numbered{{}, {roomFloorPlanDraft("x", 20, 20, 0), roomFloorPlanDraft("y", 20, 20, 5), roomFloorPlanDraft("z", 20, 20, 2)}};
  const FloorPlanChanges changes = FloorPlanDraft().numberRooms(numbered).changes();
  ASSERT_EQ(changes.rooms.size(), 2u);
  EXPECT_EQ(changes.rooms[0].after->id, "z");
  EXPECT_EQ(changes.rooms[0].after->position, 1);
  EXPECT_EQ(changes.rooms[1].after->id, "y");
  EXPECT_EQ(changes.rooms[1].after->position, 2);
  EXPECT_TRUE(changes.tables.empty());
  EXPECT_TRUE(FloorPlanDraft().numberRooms(FloorPlan{{}, {roomFloorPlanDraft("x", 20, 20, 0)}}).changes().isEmpty());
}

// A drag's trial against fitTable's own reading of the plan, at every cell in and around the
// room: b already stands over a's corner (left so by another device), e is in another room and c
// is not placed.
TEST(FloorPlanDraft, ADropTrialAgreesWithFitTableAtEveryCell) {
  const FloorPlan plan{{squareAtForDraft("a", 4, 4), squareAtForDraft("b", 6, 6), squareAtForDraft("e", 0, 0, "r2"), unplaced("c")},
                       {roomFloorPlanDraft("r1", 12, 12), roomFloorPlanDraft("r2", 12, 12)}};
  for (const std::string id : {"a", "b", "e", "c"}) {
    const DropTrial trial(plan, id, "r1", TableShape::square);
    const TableModel& was = *plan.table(id);
    for (int row = -2; row <= 14; ++row) {
      for (int column = -2; column <= 14; ++column) {
        const auto tried = trial.at(column, row);
        ASSERT_TRUE(tried);
        const TablePlacement slid{"r1", std::clamp(column, 0, 9), std::clamp(row, 0, 9), 0};
        const TableModel moved = was.withLayout(TableShape::square, slid);
        FloorPlan withMoved = plan;
        for (TableModel& each : withMoved.tables)
          if (each.id == id) each = moved;
        EXPECT_EQ(tried->footprint, footprintOf(moved)) << id << " at " << column << ", " << row;
        EXPECT_EQ(tried->fits, std::holds_alternative<Fits>(fitTable(withMoved, moved, false, &was)))
            << id << " at " << column << ", " << row;
      }
    }
  }
  EXPECT_FALSE(DropTrial(plan, "c", "gone").at(0, 0));
  EXPECT_THROW(DropTrial(plan, "c", "r1"), ArgumentError);
  EXPECT_THROW(DropTrial(plan, "gone", "r1"), ArgumentError);
}

TEST(FloorPlanDraft, TurningAboutTheCentre) {
  TableModel longTable = squareAtForDraft("l", 4, 4);
  longTable.shape = TableShape::long_;
  longTable.seats = 6;
  const FloorPlan live{{longTable}, {roomFloorPlanDraft("r1")}};
  EXPECT_EQ(footprintOf(longTable), (CellRect{4, 4, 8, 7}));
  const FloorPlan turned = draftOf(FloorPlanDraft().rotate(live, "l")).apply(live);
  EXPECT_EQ(turned.table("l")->placement, (TablePlacement{"r1", 5, 3, 90}));
  EXPECT_EQ(footprintOf(*turned.table("l")), (CellRect{5, 3, 8, 7}));
  // Four turns bring it back to where it stood, and the draft then holds no change.
  FloorPlanDraft draft;
  for (int i = 0; i < 4; ++i) draft = draftOf(draft.rotate(live, "l"));
  EXPECT_EQ(draft.apply(live).table("l")->placement, longTable.placement);
  EXPECT_TRUE(draft.changes().isEmpty());
}

TEST(FloorPlanDraft, ChangesKeepTheFirstSeenBefore) {
  FloorPlan live = livePlan();
  // Edited tables show their live status; the stored content is what changes compare.
  FloorPlanDraft draft = draftOf(FloorPlanDraft().updateTable(live, "a", {.name = "Window"}));
  EXPECT_EQ(draft.apply(live).table("a")->status, TableStatus::occupied);
  EXPECT_EQ(draft.apply(live).table("a")->name, "Window");
  ASSERT_EQ(draft.changes().tables.size(), 1u);
  EXPECT_EQ(draft.changes().tables[0].before->name, "T a");

  // Edited back to the stored values: no change.
  draft = draftOf(draft.updateTable(live, "a", {.name = "T a"}));
  EXPECT_TRUE(draft.changes().isEmpty());

  // Created, then deleted: nothing at all.
  draft = draftOf(draft.addTable(live, "n", "New", "r2", 2, TableShape::round));
  draft = draftOf(draft.updateTable(live, "n", {.seats = 3}));
  ASSERT_EQ(draft.changes().tables.size(), 1u);
  EXPECT_FALSE(draft.changes().tables[0].before);
  EXPECT_EQ(draft.changes().tables[0].after->seats, 3);
  draft = draft.deleteTable(live, "n");
  EXPECT_TRUE(draft.changes().isEmpty());
  EXPECT_EQ(draft.apply(live).table("n"), nullptr);

  // A room made and deleted in the same draft leaves no trace; a live one deleted is listed.
  draft = draftOf(draft.addRoom(live, "Patio", "p"));
  draft = draftOf(draft.deleteRoom(live, "p"));
  draft = draftOf(draft.deleteRoom(live, "r2"));
  ASSERT_EQ(draft.changes().rooms.size(), 2u);  // r1 and r2 were numbered by the room added
  for (const RoomChange& change : draft.changes().rooms) EXPECT_NE(change.after ? change.after->id : "", "p");
  EXPECT_EQ(draft.changes().rooms.back(), (RoomChange{roomFloorPlanDraft("r2", 12, 12), std::nullopt}));

  // A deleted table keeps the table as first seen, even after the live one changed.
  draft = draftOf(FloorPlanDraft().updateTable(live, "b", {.seats = 2}));
  live.tables[1].name = "Renamed elsewhere";
  draft = draft.deleteTable(live, "b");
  const FloorPlanChanges changes = draft.changes();
  ASSERT_EQ(changes.tables.size(), 1u);
  EXPECT_EQ(changes.tables[0].before, squareAtForDraft("b", 3, 0));
  EXPECT_FALSE(changes.tables[0].after);
  EXPECT_EQ(draft.apply(live).table("b"), nullptr);

  // Unplacing moves the table to Not Placed with its shape; a table without one is left alone.
  const FloorPlanDraft tray = FloorPlanDraft().unplace(live, "a");
  EXPECT_FALSE(tray.apply(live).table("a")->placement);
  EXPECT_EQ(tray.apply(live).table("a")->shape, TableShape::square);
  EXPECT_TRUE(FloorPlanDraft().unplace(live, "c").changes().isEmpty());
}

TEST(FloorPlanDraft, EditsAreLaidOverTheNewestLivePlan) {
  FloorPlan live = livePlan();
  const FloorPlanDraft draft = draftOf(FloorPlanDraft().updateTable(live, "b", {.seats = 2}));
  // Another device adds a table and deletes the edited one: the view follows, the edit stays.
  live.tables.push_back(squareAtForDraft("d", 10, 10));
  std::erase_if(live.tables, [](const TableModel& t) { return t.id == "b"; });
  const FloorPlan shown = draft.apply(live);
  EXPECT_NE(shown.table("d"), nullptr);
  EXPECT_EQ(shown.table("b"), nullptr);
  EXPECT_EQ(draft.changes().tables.size(), 1u);
}

}  // namespace
}  // namespace quorvel
