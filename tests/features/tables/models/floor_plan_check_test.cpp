/*
 * Runs applyFloorPlanChanges on a server plan and a set of edits, and checks which edits are
 * refused, with which message, and what the merged plan looks like. The first test derives each
 * server plan from one base plan, as if another device had saved in between, and turns the outcome
 * into a string to compare. The second applies a mixed set of edits to an unchanged server and
 * inspects the order and content of the result.
 */
#include "features/tables/models/floor_plan_check.h"

#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel {
namespace {

TableModel squareAtForCheck(std::string id, int column, int row, std::string roomId = "r1") {
  TableModel table;
  // Copied, not moved, because the name on the next line still reads the id.
  table.id = id;
  table.name = "T " + id;
  table.seats = 4;
  table.shape = TableShape::square;  // 3 x 3 cells
  table.placement = TablePlacement{std::move(roomId), column, row, 0};
  return table;
}

// The position stays unset, so a test can tell a room that was given one from a room left alone.
RoomModel roomFloorPlanCheck(std::string id, int columns = 20, int rows = 20) {
  return RoomModel{id, "Room " + id, columns, rows, std::nullopt};
}

// Turns the outcome into text so one table can hold successes and refusals alike. Only
// FriendlyMessageException is caught; another exception type escapes and fails the test.
std::string checked(const FloorPlan& server, const FloorPlanChanges& changes) {
  try {
    applyFloorPlanChanges(server, changes);
    return "accepted";
  } catch (const FriendlyMessageException& e) {
    return e.what();
  }
}

// What the editor first saw: room r1 with a at (0, 0) and b at (5, 0); empty room r2.
FloorPlan seen() { return FloorPlan{{squareAtForCheck("a", 0, 0), squareAtForCheck("b", 5, 0)}, {roomFloorPlanCheck("r1"), roomFloorPlanCheck("r2")}}; }

TEST(FloorPlanCheck, ChangesAreCheckedAgainstTheServer) {
  const std::string changed = "The floor plan changed on another device.";
  const FloorPlan base = seen();
  const TableModel a = base.tables[0];
  const TableModel b = base.tables[1];
  const RoomModel r1 = base.rooms[0];
  const RoomModel r2 = base.rooms[1];
  // Takes the plan by value, so each case alters its own copy and base stays as first seen.
  const auto with = [](FloorPlan plan, const std::function<void(FloorPlan&)>& change) {
    change(plan);
    return plan;
  };
  TableModel aMoved = a;
  // Moved, a covers columns 10 to 12 and rows 0 to 2, clear of b at columns 5 to 7. A table at
  // (11, 1) put there meanwhile overlaps it.
  aMoved.placement->column = 10;
  RoomModel r2Bigger = r2.copyWith(30);
  struct Case {
    std::string what;
    FloorPlan server;
    // Tables come first, then rooms, each as a before and after pair. No before means a creation,
    // no after a deletion.
    FloorPlanChanges changes;
    std::string expected;
  };
  // An identical edit made elsewhere is accepted for a room but refused for a table. Table name
  // problems get their own message, while a clash of room names or of positions reports a changed
  // plan. Names are compared trimmed and without regard to case: "window " meets "Window" and is
  // reported as "window".
  const std::vector<Case> cases = {
      {"unchanged server", base, {{{a, aMoved}}, {{r2, r2Bigger}}}, "accepted"},
      {"a room already made exactly so elsewhere",
       with(base, [&](FloorPlan& p) { p.rooms[1] = r2Bigger; }), {{}, {{r2, r2Bigger}}}, "accepted"},
      {"a room changed otherwise elsewhere",
       with(base, [&](FloorPlan& p) { p.rooms[1].name = "Bar"; }), {{}, {{r2, r2Bigger}}}, changed},
      {"a table changed identically elsewhere",
       with(base, [&](FloorPlan& p) { p.tables[0] = aMoved; }), {{{a, aMoved}}, {}}, changed},
      {"a live status is no stored change",
       with(base, [&](FloorPlan& p) { p.tables[0].status = TableStatus::occupied; }), {{{a, aMoved}}, {}}, "accepted"},
      {"a changed table gone", with(base, [&](FloorPlan& p) { p.tables.erase(p.tables.begin()); }),
       {{{a, aMoved}}, {}}, changed},
      {"a deleted table gone", with(base, [&](FloorPlan& p) { p.tables.erase(p.tables.begin()); }),
       {{{a, std::nullopt}}, {}}, changed},
      {"a deleted room gone", with(base, [&](FloorPlan& p) { p.rooms.pop_back(); }), {{}, {{r2, std::nullopt}}}, changed},
      {"a created table's id taken", base, {{{std::nullopt, squareAtForCheck("b", 10, 10)}}, {}}, changed},
      {"a created room's id taken", base, {{}, {{std::nullopt, roomFloorPlanCheck("r2")}}}, changed},
      {"a blank table name", base, {{{a, a.copyWith(std::string(" "))}}, {}}, "Table name is required."},
      {"a name another device gave meanwhile",
       with(base, [&](FloorPlan& p) { p.tables.push_back(squareAtForCheck("z", 15, 15)); p.tables.back().name = "Window"; }),
       {{{a, a.copyWith(std::string("window "))}}, {}}, "There's already a table called window."},
      {"a room renamed to a name another room took meanwhile",
       with(base, [&](FloorPlan& p) { p.rooms[0].name = "Patio"; }),
       {{}, {{r2, r2.copyWith(std::nullopt, std::string("PATIO"))}}}, changed},
      {"a room deleted while another device placed a table in it",
       with(base, [&](FloorPlan& p) { p.tables.push_back(squareAtForCheck("z", 0, 0, "r2")); }), {{}, {{r2, std::nullopt}}},
       changed},
      {"a table moved into a room deleted elsewhere", with(base, [&](FloorPlan& p) { p.rooms.pop_back(); }),
       {{{b, squareAtForCheck("b", 0, 0, "r2")}}, {}}, changed},
      {"a room shrunk below a table placed meanwhile",
       with(base, [&](FloorPlan& p) { p.tables.push_back(squareAtForCheck("z", 14, 14, "r2")); }),
       {{}, {{r2, r2.copyWith(12, std::nullopt, std::nullopt, 12)}}}, changed},
      {"a table moved onto one placed meanwhile",
       with(base, [&](FloorPlan& p) { p.tables.push_back(squareAtForCheck("z", 11, 1)); }), {{{a, aMoved}}, {}}, changed},
  };
  // EXPECT rather than ASSERT, so one failing case doesn't hide the later ones.
  for (const Case& each : cases) EXPECT_EQ(checked(each.server, each.changes), each.expected) << each.what;
}

TEST(FloorPlanCheck, TheResultKeepsServerOrderThenCreations) {
  const FloorPlan base = seen();
  TableModel created = squareAtForCheck("n", 10, 10);
  const RoomModel patio{"p", "Patio", 20, 20, std::nullopt};
  // The creations are listed first, yet must come out last, which shows that the result doesn't
  // follow the order of the edits.
  const FloorPlanChanges changes{{{std::nullopt, created}, {base.tables[0], std::nullopt}, {base.tables[1], squareAtForCheck("b", 5, 5)}},
                                 {{std::nullopt, patio}, {base.rooms[0], base.rooms[0].copyWith(std::nullopt, std::nullopt, 0)}}};
  const FloorPlan result = applyFloorPlanChanges(base, changes);
  // ASSERT stops the test here on a wrong size, before the indexing below could run past the end.
  ASSERT_EQ(result.tables.size(), 2u);
  EXPECT_EQ(result.tables[0], squareAtForCheck("b", 5, 5));
  // With a deleted, b moves up to index 0 and the new table follows it.
  EXPECT_EQ(result.tables[1], created);
  ASSERT_EQ(result.rooms.size(), 3u);
  EXPECT_EQ(result.rooms[0].position, 0);
  EXPECT_EQ(result.rooms[1], base.rooms[1]);
  EXPECT_EQ(result.rooms[2], patio);
}

}  // namespace
}  // namespace quorvel
