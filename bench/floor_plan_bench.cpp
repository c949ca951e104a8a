// The floor after a status change, and tapping tables, as rooms and tables grow. Each figure is
// printed beside its baseline, measured in the same run with rounds interleaved:
// - the floor derivation after one status change (live status, rooms with their tables, the Not
//   Placed tray, conflicts) on 20 rooms x 20 tables against 2 rooms x 20: the work should grow with
//   the tables of each room (about 10 times), not with all pairs of tables (about 100 times).
//   Target: at most 15x.
// - 10,000 taps spread over a room, each tested against the room's tables through their
//   geometry's hit test, against testing the footprint rectangles only. Target: at most 3x.
#include "features/tables/models/floor_plan.h"
#include "features/tables/models/floor_rooms.h"
#include "features/tables/models/floor_tables.h"
#include "features/tables/models/table_geometry.h"

#include "interleaved.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace quorvel;

FloorPlan planOf(int roomCount, int tablesPerRoom) {
  FloorPlan plan;
  const TableShape shapes[] = {TableShape::round, TableShape::square, TableShape::long_};
  for (int r = 0; r < roomCount; ++r) {
    const std::string roomId = "room_" + std::to_string(r);
    plan.rooms.push_back(RoomModel{roomId, "Room " + std::to_string(r), 30, 30, r});
    for (int t = 0; t < tablesPerRoom; ++t) {
      TableModel table;
      table.id = roomId + "_t" + std::to_string(t);
      table.name = "Table " + std::to_string(r * tablesPerRoom + t + 1);
      table.seats = 2 + t % 5;
      table.shape = shapes[t % 3];
      table.placement = TablePlacement{roomId, (t % 5) * 6, (t / 5) * 6, (t % 4) * 90};
      plan.tables.push_back(table);
    }
  }
  return plan;
}

struct Derived {
  std::vector<TableModel> floor;
  std::vector<FloorRoom> rooms;
  std::vector<TableModel> notPlaced;
  std::set<std::string> conflicts;
};

Derived derive(const FloorPlan& plan, const std::set<std::string>& reserved) {
  Derived out;
  out.floor = deriveFloorTables(reserved, {}, plan.tables);
  const FloorPlan live{out.floor, plan.rooms};
  out.rooms = floorRooms(live);
  out.notPlaced = tablesNotPlaced(live);
  out.conflicts = tablesInConflict(live);
  return out;
}

struct Tap {
  double x, y;
};

std::vector<Tap> taps() {
  std::vector<Tap> out;
  for (int i = 0; i < 10000; ++i) out.push_back({(i * 7919 % 3000) / 100.0, (i * 104729 % 3000) / 100.0});
  return out;
}

// A room view holds each table's shared geometry and origin while it is shown, as the baseline
// holds the footprints.
struct Placed {
  const TableGeometry* geometry;
  QPointF origin;
};

int hitsByGeometry(const std::vector<Placed>& tables, const std::vector<Tap>& at) {
  int hits = 0;
  for (const Tap& tap : at)
    for (const Placed& table : tables) {
      if (table.geometry->contains(QPointF(tap.x, tap.y) - table.origin)) {
        ++hits;
        break;
      }
    }
  return hits;
}

int hitsByRectangle(const std::vector<CellRect>& footprints, const std::vector<Tap>& at) {
  int hits = 0;
  for (const Tap& tap : at)
    for (const CellRect& r : footprints)
      if (tap.x >= r.left && tap.x < r.right && tap.y >= r.top && tap.y < r.bottom) {
        ++hits;
        break;
      }
  return hits;
}

}  // namespace

int main() {
  const FloorPlan large = planOf(20, 20);
  const FloorPlan small = planOf(2, 20);
  // Each operation is one status change: the first table of the plan turns reserved, then free.
  std::set<std::string> largeReserved, smallReserved;
  const auto flip = [](std::set<std::string>& reserved, const std::string& id) {
    if (!reserved.erase(id)) reserved.insert(id);
  };
  bench::interleave(
      "Floor derivation after one status change",
      {"2 rooms x 20 tables",
       [&] {
         flip(smallReserved, small.tables.front().id);
         benchmark::DoNotOptimize(derive(small, smallReserved));
       },
       {}},
      {"20 rooms x 20 tables",
       [&] {
         flip(largeReserved, large.tables.front().id);
         benchmark::DoNotOptimize(derive(large, largeReserved));
       },
       {}},
      // Short rounds, many of them: on a busy machine a round that lost the processor to
      // another job is one of many, and the median leaves it out.
      101, 2, 15);

  const std::vector<TableModel> tables(large.tables.begin(), large.tables.begin() + 20);
  std::vector<CellRect> footprints;
  std::vector<Placed> placed;
  for (const TableModel& table : tables) {
    footprints.push_back(*footprintOf(table));
    placed.push_back({table.geometry(), QPointF(table.placement->column, table.placement->row)});
  }
  const std::vector<Tap> at = taps();
  int geometryHits = 0, rectangleHits = 0;
  bench::interleave("10,000 taps over one room of 20 tables",
                    {"footprint rectangles only", [&] { rectangleHits = hitsByRectangle(footprints, at); }, {}},
                    {"each table's geometry contains", [&] { geometryHits = hitsByGeometry(placed, at); }, {}}, 101, 1,
                    3);
  std::printf("  taps on a table: %d by geometry, %d inside a footprint\n", geometryHits, rectangleHits);
  return bench::exitCode();
}
