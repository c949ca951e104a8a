/*
 * Works out where tables may stand on a room's grid of cells. A table becomes a rectangle through
 * footprintOf, and fitAmong holds the one set of rules for testing it against the room's edges and
 * the other tables. fitTable runs those rules for one table, with an optional search for a free
 * spot, while tablesInConflict runs them over a whole plan without moving anything. A table
 * without a footprint, or in a room the plan lacks, counts as fitting, so callers that care must
 * check the room themselves.
 */
#include "features/tables/models/floor_plan.h"

#include "features/tables/models/table_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_map>

namespace quorvel {
namespace {

// Right and bottom are exclusive, hence <=: in a room 12 columns wide, a table on columns 8 to 11
// has right 12 and is inside.
bool inside(const CellRect& rect, const GridSize& room) {
  return rect.left >= 0 && rect.top >= 0 && rect.right <= room.columns && rect.bottom <= room.rows;
}

// The footprints of the other tables standing in that room, in plan order.
std::vector<CellRect> othersInRoom(const std::vector<const TableModel*>& tables, const TableModel& table,
                                   const std::string& roomId) {
  std::vector<CellRect> others;
  for (const TableModel* other : tables) {
    // Skipping by id lets an edited copy be tested against a plan that still holds the table's
    // older state.
    if (other->id == table.id || !other->placement || other->placement->roomId != roomId) continue;
    if (auto footprint = footprintOf(*other)) others.push_back(*footprint);
  }
  return others;
}

// The ring offsets of distance j in the order the search tries them.
std::vector<std::pair<int, int>> ringOffsets(int j) {
  std::vector<std::pair<int, int>> ring;
  for (int dy = -j; dy <= j; ++dy)
    for (int dx = -j; dx <= j; ++dx)
      if (std::max(std::abs(dx), std::abs(dy)) == j) ring.emplace_back(dx, dy);
  // Straight-line distance first, then the upper row, then the left column. Ring 1 gives (0,-1),
  // (-1,0), (1,0), (0,1) and then the corners (-1,-1), (1,-1), (-1,1), (1,1). The full tie-break
  // makes the same plan always give the same spot.
  std::sort(ring.begin(), ring.end(), [](const auto& a, const auto& b) {
    const int da = a.first * a.first + a.second * a.second;
    const int db = b.first * b.first + b.second * b.second;
    if (da != db) return da < db;
    if (a.second != b.second) return a.second < b.second;
    return a.first < b.first;
  });
  return ring;
}

// fitTable over the tables already gathered for the table's room (any superset will do).
Fit fitAmong(const std::vector<const TableModel*>& tables, const std::optional<GridSize>& roomSize,
             const TableModel& table, bool relocate, const TableModel* before, int clearance = 0) {
  const std::optional<CellRect> footprint = footprintOf(table);
  if (!footprint || !roomSize) return Fits{};
  const std::string& roomId = table.placement->roomId;
  std::optional<CellRect> beforeFootprint;
  // A former place in another room excuses nothing here, so it is left empty.
  if (before && before->placement && before->placement->roomId == roomId) beforeFootprint = footprintOf(*before);

  // Tables that the old footprint already overlapped stop being obstacles, so an existing overlap
  // doesn't block an unrelated edit such as a new name.
  std::vector<CellRect> obstacles = othersInRoom(tables, table, roomId);
  if (beforeFootprint)
    std::erase_if(obstacles, [&](const CellRect& other) { return other.overlaps(*beforeFootprint); });
  // Room kept around each other table, and a row more under it, where its name is drawn when it
  // doesn't fit inside.
  for (CellRect& other : obstacles)
    other = CellRect{other.left - clearance, other.top - clearance, other.right + clearance,
                     other.bottom + clearance + (clearance > 0 ? 1 : 0)};
  // The obstacles are already grown here: with clearance 1, a table with left 4, top 4, right 6,
  // bottom 6 blocks 3, 3, 7, 8. The room's edges get no such margin.
  const auto clear = [&](const CellRect& rect) {
    return std::none_of(obstacles.begin(), obstacles.end(), [&](const CellRect& other) { return other.overlaps(rect); });
  };

  // A table reaching outside its room may stay if its footprint is unchanged, but it must still be
  // clear of the obstacles.
  if (clear(*footprint) && (inside(*footprint, *roomSize) || footprint == beforeFootprint)) return Fits{};
  if (!relocate) return Blocked{*footprint};

  const TablePlacement& at = *table.placement;
  const int width = footprint->right - footprint->left;
  const int height = footprint->bottom - footprint->top;
  // Seen from a start inside the room, no cell is farther than this many rings, so the search
  // misses no spot there.
  const int rings = std::max(roomSize->columns, roomSize->rows);
  for (int j = 1; j <= rings; ++j) {
    for (const auto& [dx, dy] : ringOffsets(j)) {
      const CellRect candidate{at.column + dx, at.row + dy, at.column + dx + width, at.row + dy + height};
      if (!inside(candidate, *roomSize)) continue;
      if (clear(candidate)) return MovedTo{at.movedTo(at.column + dx, at.row + dy)};
    }
  }
  return NoSpace{};
}

}  // namespace

const RoomModel* FloorPlan::room(const std::string& id) const {
  const auto found = std::find_if(rooms.begin(), rooms.end(), [&](const RoomModel& room) { return room.id == id; });
  return found == rooms.end() ? nullptr : &*found;
}

const TableModel* FloorPlan::table(const std::string& id) const {
  const auto found = std::find_if(tables.begin(), tables.end(), [&](const TableModel& table) { return table.id == id; });
  return found == tables.end() ? nullptr : &*found;
}

std::size_t CellRectHash::operator()(const CellRect& rect) const {
  std::size_t hash = 0;
  // Multiplying before the xor makes the order of the sides count, so rectangles with the same
  // numbers in other places tend to hash apart.
  for (int part : {rect.left, rect.top, rect.right, rect.bottom}) hash = hash * 1000003u ^ std::hash<int>{}(part);
  return hash;
}

std::optional<CellRect> footprintOf(const TableModel& table) {
  const TableGeometry* geometry = table.geometry();
  // Has to be null for a table without a placement too, since the placement is dereferenced next
  // with no check of its own.
  if (!geometry) return std::nullopt;
  const TablePlacement& at = *table.placement;
  return CellRect{at.column, at.row, at.column + geometry->columns(), at.row + geometry->rows()};
}

std::optional<GridSize> roomSizeOf(const FloorPlan& plan, const std::string& roomId) {
  const RoomModel* room = plan.room(roomId);
  if (!room) return std::nullopt;
  return GridSize{room->columns, room->rows};
}

Fit fitTable(const FloorPlan& plan, const TableModel& table, bool relocate, const TableModel* before, int clearance) {
  if (!table.placement) return Fits{};
  std::vector<const TableModel*> all;
  all.reserve(plan.tables.size());
  for (const TableModel& each : plan.tables) all.push_back(&each);
  return fitAmong(all, roomSizeOf(plan, table.placement->roomId), table, relocate, before, clearance);
}

std::set<std::string> tablesInConflict(const FloorPlan& plan) {
  // Grouped by room first, so the work grows with the tables of each room, not of the plan.
  std::unordered_map<std::string, std::vector<const TableModel*>> byRoom;
  // Tables without a shape or placement have no footprint, so they can neither conflict nor block.
  for (const TableModel& table : plan.tables)
    if (table.placement && table.shape) byRoom[table.placement->roomId].push_back(&table);
  std::set<std::string> conflicts;
  for (const auto& [roomId, tables] : byRoom) {
    const std::optional<GridSize> size = roomSizeOf(plan, roomId);
    // No earlier state is passed, so no overlap is excused and both tables of an overlapping pair
    // are reported.
    for (const TableModel* table : tables)
      if (std::holds_alternative<Blocked>(fitAmong(tables, size, *table, false, nullptr))) conflicts.insert(table->id);
  }
  return conflicts;
}

GridSize roomMinimumSize(const std::vector<TableModel>& tablesInRoom) {
  // Starts at the smallest allowed side: a table ending at column 40 and row 9 gives 40 by 12.
  int columns = 12;
  int rows = 12;
  for (const TableModel& table : tablesInRoom) {
    if (const auto footprint = footprintOf(table)) {
      columns = std::max(columns, footprint->right);
      rows = std::max(rows, footprint->bottom);
    }
  }
  // Capped so that a table standing beyond cell 100 doesn't ask for a size that resizeRoom would
  // reject.
  return GridSize{std::min(columns, 100), std::min(rows, 100)};
}

}  // namespace quorvel
