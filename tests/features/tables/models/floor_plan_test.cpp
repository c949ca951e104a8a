/*
 * Checks how tables fit on a room's grid of cells and how a plan is turned into a list of rooms
 * with their tables. Tests build a FloorPlan in memory, call the functions under test and compare
 * whole results. fitTable answers with a variant: Fits, Blocked with the refused cells, MovedTo
 * with a new placement, or NoSpace. Its third argument turns on the search for a nearby spot, and
 * its optional fourth is the table as it stood before an edit. The last test renders a sample
 * floor as text for a golden file.
 */
#include "features/tables/models/floor_plan.h"
#include "features/tables/models/floor_rooms.h"
#include "support/golden_file.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvel {
namespace {

// A 4-seat square table has a 3 x 3 footprint.
TableModel squareAt(std::string id, int column, int row, std::string roomId = "r1") {
  TableModel table;
  table.id = id;
  table.name = id;
  table.seats = 4;
  table.shape = TableShape::square;
  // Column and row name the upper-left cell, so a table at 2, 0 covers columns 2 to 4 and rows 0
  // to 2, which is CellRect{2, 0, 5, 3}.
  table.placement = TablePlacement{std::move(roomId), column, row, 0};
  return table;
}

// With the default 12 x 12 cells, 9 is the last column or row where a 3 x 3 table still fits. The
// position stays empty, so the room has no number of its own.
RoomModel room(std::string id, int columns = 12, int rows = 12) {
  return RoomModel{id, "Room " + id, columns, rows, std::nullopt};
}

TEST(FloorPlanFit, TablesWithoutFootprintOrRoomAlwaysFit) {
  const FloorPlan plan{{squareAt("a", 0, 0)}, {room("r1")}};
  TableModel noShape = squareAt("b", 0, 0);
  noShape.shape.reset();
  TableModel noPlacement = squareAt("c", 0, 0);
  noPlacement.placement.reset();
  // All three tables name cell 0, 0 or lack a placement, and table a already stands there. They
  // still fit, because without a footprint or a known room there is nothing to compare, and the
  // search has no reason to move them.
  for (const TableModel& table : {noShape, noPlacement, squareAt("d", 0, 0, "gone")}) {
    EXPECT_EQ(fitTable(plan, table, false), Fit(Fits{})) << table.id;
    EXPECT_EQ(fitTable(plan, table, true), Fit(Fits{})) << table.id;
  }
}

TEST(FloorPlanFit, EdgesTouchWithoutOverlapping) {
  // The right and bottom values of a CellRect are exclusive: columns 0 to 2 and 3 to 5 share the
  // line at 3 but no cell. Starting at column 2 shares column 2.
  EXPECT_FALSE((CellRect{0, 0, 3, 3}).overlaps(CellRect{3, 0, 6, 3}));
  EXPECT_TRUE((CellRect{0, 0, 3, 3}).overlaps(CellRect{2, 0, 5, 3}));
  const FloorPlan plan{{squareAt("a", 0, 0)}, {room("r1")}};
  EXPECT_EQ(fitTable(plan, squareAt("b", 3, 0), false), Fit(Fits{}));
  // Blocked carries the cells that were asked for, not those of the table in the way.
  EXPECT_EQ(fitTable(plan, squareAt("b", 2, 0), false), Fit(Blocked{CellRect{2, 0, 5, 3}}));
  EXPECT_EQ(fitTable(plan, squareAt("b", 9, 9), false), Fit(Fits{}));  // right edge on the room's edge
  EXPECT_EQ(fitTable(plan, squareAt("b", 10, 9), false), Fit(Blocked{CellRect{10, 9, 13, 12}}));
  EXPECT_EQ(fitTable(plan, squareAt("b", 0, 0), true), Fit(MovedTo{TablePlacement{"r1", 3, 0, 0}}));  // ring 3: right before below
  // A free spot answers Fits even when the search is on; MovedTo is for a table that had to go
  // elsewhere.
  EXPECT_EQ(fitTable(FloorPlan{{}, {room("r1")}}, squareAt("b", 0, 0), true), Fit(Fits{}));
}

TEST(FloorPlanFit, RingOrderOfTheSearch) {
  // Each case blocks the asked spot (by other 3 x 3 tables or the room's edge) so that the
  // first free offset shows the order: up, left, right, down, then the corners, then ring 2.
  struct Case {
    std::string what;
    // Upper-left cells of the 3 x 3 tables in the way.
    std::vector<std::pair<int, int>> obstacles;
    int columns, rows, column, row;
    // Offset from the asked cell, not a cell of the room.
    std::pair<int, int> moved;
  };
  // Tracing "right before down": the obstacle covers columns and rows 18 to 20 and the new table
  // asks for 20 to 22. Up and left still share cells with it, while right (columns 21 to 23) and
  // down (rows 21 to 23) are both free, so right wins. In the 12 x 12 cases the edge does the
  // blocking: from 10, 11 the table must reach column 9 and row 9 at most, so the nearest offset
  // is -1, -2.
  const std::vector<Case> cases = {
      {"up first", {{22, 22}}, 50, 50, 20, 20, {0, -1}},
      {"left before right", {{22, 19}}, 50, 50, 20, 20, {-1, 0}},
      {"right before down", {{18, 18}}, 50, 50, 20, 20, {1, 0}},
      {"down last of the four", {{17, 18}, {21, 18}}, 50, 50, 20, 20, {0, 1}},
      {"then the upper-left corner", {}, 12, 12, 10, 10, {-1, -1}},
      {"ring 2: nearest, rows above first", {}, 12, 12, 10, 11, {-1, -2}},
  };
  for (const Case& each : cases) {
    FloorPlan plan{{}, {room("r1", each.columns, each.rows)}};
    for (const auto& [c, r] : each.obstacles) plan.tables.push_back(squareAt("x" + std::to_string(c) + "_" + std::to_string(r), c, r));
    const Fit fit = fitTable(plan, squareAt("new", each.column, each.row), true);
    // std::get would throw on another alternative, so the test stops here with the case's name
    // instead.
    ASSERT_TRUE(std::holds_alternative<MovedTo>(fit)) << each.what;
    const TablePlacement& at = std::get<MovedTo>(fit).placement;
    EXPECT_EQ(std::make_pair(at.column - each.column, at.row - each.row), each.moved) << each.what;
    EXPECT_EQ(at.roomId, "r1");
  }
}

TEST(FloorPlanFit, FullRoomHasNoSpace) {
  FloorPlan plan{{}, {room("r1")}};
  // Tables at 0, 3, 6 and 9 both ways make 16 footprints of 9 cells, which is all 144 cells of the
  // room.
  for (int c = 0; c < 12; c += 3)
    for (int r = 0; r < 12; r += 3) plan.tables.push_back(squareAt("t" + std::to_string(c) + "_" + std::to_string(r), c, r));
  EXPECT_EQ(fitTable(plan, squareAt("new", 0, 0), true), Fit(NoSpace{}));
  EXPECT_EQ(fitTable(plan, squareAt("new", 0, 0), false), Fit(Blocked{CellRect{0, 0, 3, 3}}));
}

TEST(FloorPlanFit, BeforeFootprintRules) {
  // a already overlapped b; an edit that keeps it overlapping only b still fits.
  const FloorPlan plan{{squareAt("a", 0, 0), squareAt("b", 2, 0), squareAt("c", 6, 0)}, {room("r1")}};
  // Table a covers columns 0 to 2, b covers 2 to 4 and c covers 6 to 8. Moved to column 1, a still
  // overlaps just b, as before. Moved to column 4 it also takes column 6 from c, a new overlap, so
  // it is blocked. Without the earlier table, the overlap with b is enough to refuse.
  const TableModel before = squareAt("a", 0, 0);
  EXPECT_EQ(fitTable(plan, squareAt("a", 1, 0), false, &before), Fit(Fits{}));
  EXPECT_EQ(fitTable(plan, squareAt("a", 4, 0), false, &before), Fit(Blocked{CellRect{4, 0, 7, 3}}));  // c counts
  EXPECT_EQ(fitTable(plan, squareAt("a", 1, 0), false), Fit(Blocked{CellRect{1, 0, 4, 3}}));

  // Standing partly outside: it may stay while its name changes, not move.
  const FloorPlan outside{{squareAt("o", 10, 0)}, {room("r1")}};
  // At column 10 the footprint ends at 13, one past the room's 12 columns.
  TableModel renamed = squareAt("o", 10, 0);
  renamed.name = "Renamed";
  const TableModel was = squareAt("o", 10, 0);
  EXPECT_EQ(fitTable(outside, renamed, false, &was), Fit(Fits{}));
  EXPECT_EQ(fitTable(outside, squareAt("o", 10, 1), false, &was), Fit(Blocked{CellRect{10, 1, 13, 4}}));
  // A before in another room brings no exception.
  const TableModel elsewhere = squareAt("o", 10, 0, "r2");
  EXPECT_EQ(fitTable(outside, renamed, false, &elsewhere), Fit(Blocked{CellRect{10, 0, 13, 3}}));
}

TEST(FloorPlanFit, ConflictsAndMinimumSize) {
  // Tables a and b share cell 2, 2, and d runs past the right edge. Table e has the same cells as
  // a but in another room, so neither counts against the other there.
  const FloorPlan plan{{squareAt("a", 0, 0), squareAt("b", 2, 2), squareAt("c", 6, 6), squareAt("d", 11, 0),
                        squareAt("e", 0, 0, "r2")},
                       {room("r1"), room("r2")}};
  EXPECT_EQ(tablesInConflict(plan), (std::set<std::string>{"a", "b", "d"}));

  // A room never gets a smallest size under 12 x 12, even with no tables.
  EXPECT_EQ(roomMinimumSize({}), (GridSize{12, 12}));
  TableModel wide = squareAt("w", 37, 6);
  // 37 + 3 gives 40 columns; 6 + 3 gives 9 rows, raised to 12.
  EXPECT_EQ(roomMinimumSize({wide}), (GridSize{40, 12}));
  TableModel far = squareAt("f", 99, 99);
  // 99 + 3 would be 102, so the result is held at 100.
  EXPECT_EQ(roomMinimumSize({far}), (GridSize{100, 100}));
}

TEST(FloorRooms, RoomsInDisplayOrderWithTheirTables) {
  RoomModel patio = room("p");
  patio.name = " Patio ";
  patio.position = 1;
  RoomModel bar = room("b");
  bar.name = "Bar";
  patio.position = 1;
  TableModel open = squareAt("t2", 0, 0, "b");
  open.status = TableStatus::occupied;
  TableModel loose = squareAt("t3", 0, 0);
  loose.placement.reset();
  const FloorPlan plan{{squareAt("t1", 0, 0, "p"), open, loose, squareAt("t4", 4, 0, "gone"), squareAt("t5", 4, 0, "p")},
                       {bar, patio}};
  // Patio comes first because it has a position and Bar has none, although the plan lists Bar
  // first. Labels are trimmed, and tables keep the plan's order within their room.
  const std::vector<FloorRoom> rooms = floorRooms(plan);
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(rooms[0].label(), "Patio");
  EXPECT_FALSE(rooms[0].hasOpenTable());
  ASSERT_EQ(rooms[0].tables.size(), 2u);
  EXPECT_EQ(rooms[0].tables[1].id, "t5");
  EXPECT_EQ(rooms[1].label(), "Bar");
  EXPECT_TRUE(rooms[1].hasOpenTable());

  std::vector<std::string> notPlaced;
  // The tray takes tables without a placement and those whose room is not in the plan.
  for (const TableModel& table : tablesNotPlaced(plan)) notPlaced.push_back(table.id);
  EXPECT_EQ(notPlaced, (std::vector<std::string>{"t3", "t4"}));
}

// The derived rooms of a plan as text: each room in display order with its size, its smallest
// size, its open-bill mark and its tables; then the tray and the tables in conflict.
std::string floorText(const FloorPlan& plan) {
  // Indexed by the status's integer value, so the names must stay in the order of the enum.
  static const char* const kStatus[] = {"available", "occupied", "reserved"};
  std::ostringstream out;
  const std::set<std::string> conflicts = tablesInConflict(plan);
  for (const FloorRoom& each : floorRooms(plan)) {
    const GridSize minimum = roomMinimumSize(each.tables);
    out << "room " << each.room.id << " \"" << each.label() << "\" " << each.room.columns << "x" << each.room.rows
        << " (at least " << minimum.columns << "x" << minimum.rows << ")" << (each.hasOpenTable() ? " open bill" : "")
        << "\n";
    for (const TableModel& table : each.tables) {
      // floorRooms lists a table under the room its placement names, so the placement is read here
      // without a check, while the shape may be missing.
      out << "  table " << table.id << " \"" << table.name << "\" " << table.seats << " seats "
          << (table.shape ? std::string(tableShapeName(*table.shape)) : std::string("no shape")) << " at "
          << table.placement->column << "," << table.placement->row << " turned " << table.placement->rotation << " "
          << kStatus[int(table.status)] << (conflicts.count(table.id) ? " in conflict" : "") << "\n";
    }
  }
  out << "not placed:";
  for (const TableModel& table : tablesNotPlaced(plan)) out << " " << table.id;
  out << "\n";
  return out.str();
}

// QUORVEL_WRITE_GOLDEN=1 rewrites the golden file; review the diff.
TEST(FloorRooms, ASampleFloorDerivesTheRoomsTheGoldenFileShows) {
  RoomModel dining{"r1", " Dining ", 20, 14, 1};
  RoomModel terrace{"r2", "Terrace", 12, 12, 0};
  RoomModel unnumbered{"r3", "Bar", 30, 12, std::nullopt};
  auto table = [](std::string id, std::string name, int seats, std::optional<TableShape> shape,
                  std::optional<TablePlacement> placement, TableStatus status = TableStatus::available) {
    TableModel t;
    t.id = std::move(id);
    t.name = std::move(name);
    t.seats = seats;
    t.shape = shape;
    t.placement = std::move(placement);
    t.status = status;
    return t;
  };
  // Terrace (position 0) comes before Dining (1), and the unnumbered Bar last. Table t4 ends at
  // 13, 13, so Terrace needs at least 13 x 13 and t4 is in conflict along with t1 and t2. Table t7
  // has a 5 x 3 footprint and ends exactly at Bar's 30 columns. Tables t5 and t6 go to the tray.
  const FloorPlan plan{
      {table("t1", "1", 4, TableShape::square, TablePlacement{"r1", 0, 0, 0}, TableStatus::occupied),
       table("t2", "2", 2, TableShape::round, TablePlacement{"r1", 2, 1, 0}),  // over t1
       table("t3", "Window", 6, TableShape::long_, TablePlacement{"r1", 10, 8, 90}, TableStatus::reserved),
       table("t4", "Edge", 4, TableShape::square, TablePlacement{"r2", 10, 10, 0}),  // past the room's edge
       table("t5", "Loose", 4, std::nullopt, std::nullopt),
       table("t6", "Gone", 4, TableShape::round, TablePlacement{"r9", 0, 0, 0}),
       table("t7", "Far", 8, TableShape::long_, TablePlacement{"r3", 25, 2, 0})},
      {dining, terrace, unnumbered}};
  testing::expectMatchesGolden(floorText(plan), QStringLiteral(QUORVEL_TABLES_TEST_DATA "/sample_floor_rooms.txt"));
}

}  // namespace
}  // namespace quorvel
