#pragma once

#include "features/tables/models/room_model.h"
#include "features/tables/models/table_model.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel {

// The tables and rooms a floor-plan computation works on: the live plan, a draft applied over
// it, or the plan read back from the server during a save.
struct FloorPlan {
  std::vector<TableModel> tables;
  std::vector<RoomModel> rooms;

  // The first item with that id, or null.
  const RoomModel* room(const std::string& id) const;
  const TableModel* table(const std::string& id) const;
};

// A table's cells on its room's grid; right and bottom are exclusive.
struct CellRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  // Rectangles that only share an edge do not overlap.
  bool overlaps(const CellRect& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  bool operator==(const CellRect&) const = default;
};

struct CellRectHash {
  std::size_t operator()(const CellRect& rect) const;
};

struct GridSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const GridSize&) const = default;
};

// The outcome of fitting one table.
struct Fits {
  bool operator==(const Fits&) const = default;
};
struct MovedTo {
  TablePlacement placement;
  bool operator==(const MovedTo&) const = default;
};
struct Blocked {
  CellRect footprint;
  bool operator==(const Blocked&) const = default;
};
struct NoSpace {
  bool operator==(const NoSpace&) const = default;
};
using Fit = std::variant<Fits, MovedTo, Blocked, NoSpace>;

// The table's cells when it has both a shape and a placement.
std::optional<CellRect> footprintOf(const TableModel& table);

std::optional<GridSize> roomSizeOf(const FloorPlan& plan, const std::string& roomId);

// Whether the table may stand where its placement says, among the plan's other tables. With
// `relocate` a blocked table is moved to the nearest free spot of its room (ring by ring);
// `before` is the table as it stood before the change under test. With a `clearance` the table
// also keeps that many cells from the others, and one more below them (their names).
Fit fitTable(const FloorPlan& plan, const TableModel& table, bool relocate,
             const TableModel* before = nullptr, int clearance = 0);

// Ids of the tables that overlap another table or reach outside their room where they stand.
std::set<std::string> tablesInConflict(const FloorPlan& plan);

// The smallest grid the room holding these tables may shrink to, each side within 12..100.
GridSize roomMinimumSize(const std::vector<TableModel>& tablesInRoom);

}  // namespace quorvel
