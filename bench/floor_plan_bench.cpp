// The floor after a status change, and tapping tables, as rooms and tables grow. Figures, each
// beside its baseline measured in the same run with rounds interleaved:
// - the floor derivation after one status change (live status, rooms with their tables, the Not
//   Placed tray, conflicts) on 20 rooms x 20 tables against 2 rooms x 20: the work should grow with
//   the tables of each room (about 10 times), not with all pairs of tables (about 100 times);
// - 10,000 taps spread over a room, each tested against the room's tables through their
//   geometry's hit test, against testing the footprint rectangles only.
#include "features/tables/models/floor_plan.h"
#include "features/tables/models/floor_rooms.h"
#include "features/tables/models/table_geometry.h"
#include "features/tables/models/floor_tables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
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

void deriveAfterOneChange(benchmark::State& state, const FloorPlan& plan) {
  bool flip = false;
  for (auto _ : state) {
    std::set<std::string> reserved;
    if ((flip = !flip)) reserved.insert(plan.tables.front().id);
    benchmark::DoNotOptimize(derive(plan, reserved));
  }
}

struct Tap {
  double x, y;
};

std::vector<Tap> taps() {
  std::vector<Tap> out;
  for (int i = 0; i < 10000; ++i) out.push_back({(i * 7919 % 3000) / 100.0, (i * 104729 % 3000) / 100.0});
  return out;
}

int hitsByGeometry(const std::vector<TableModel>& tables, const std::vector<Tap>& at) {
  int hits = 0;
  for (const Tap& tap : at)
    for (const TableModel& table : tables) {
      const TablePlacement& p = *table.placement;
      if (table.geometry()->contains(QPointF(tap.x - p.column, tap.y - p.row))) {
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

const FloorPlan& largePlan() {
  static const FloorPlan plan = planOf(20, 20);
  return plan;
}
const FloorPlan& smallPlan() {
  static const FloorPlan plan = planOf(2, 20);
  return plan;
}
std::vector<TableModel> firstRoomTables() {
  return {largePlan().tables.begin(), largePlan().tables.begin() + 20};
}
std::vector<CellRect> firstRoomFootprints() {
  std::vector<CellRect> out;
  for (const TableModel& table : firstRoomTables()) out.push_back(*footprintOf(table));
  return out;
}

void BM_DeriveFloor20Rooms(benchmark::State& state) { deriveAfterOneChange(state, largePlan()); }
void BM_BaselineDeriveFloor2Rooms(benchmark::State& state) { deriveAfterOneChange(state, smallPlan()); }
void BM_TapsByGeometry(benchmark::State& state) {
  const auto tables = firstRoomTables();
  const auto at = taps();
  for (auto _ : state) benchmark::DoNotOptimize(hitsByGeometry(tables, at));
}
void BM_BaselineTapsByRectangle(benchmark::State& state) {
  const auto footprints = firstRoomFootprints();
  const auto at = taps();
  for (auto _ : state) benchmark::DoNotOptimize(hitsByRectangle(footprints, at));
}

BENCHMARK(BM_DeriveFloor20Rooms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineDeriveFloor2Rooms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TapsByGeometry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineTapsByRectangle)->Unit(benchmark::kMicrosecond);

// The ratios, from rounds of the two sides interleaved (best round of each).
template <class A, class B>
double interleavedRatio(A measured, B baseline, int rounds, int repeats) {
  using Clock = std::chrono::steady_clock;
  double best[2] = {1e300, 1e300};
  for (int round = 0; round < rounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      const auto start = Clock::now();
      for (int i = 0; i < repeats; ++i) side == 0 ? measured() : baseline();
      best[side] = std::min(best[side], std::chrono::duration<double>(Clock::now() - start).count());
    }
  }
  return best[0] / best[1];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const std::set<std::string> reserved{"room_0_t0"};
  const double deriveRatio = interleavedRatio([&] { benchmark::DoNotOptimize(derive(largePlan(), reserved)); },
                                              [&] { benchmark::DoNotOptimize(derive(smallPlan(), reserved)); }, 15, 20);
  const auto tables = firstRoomTables();
  const auto footprints = firstRoomFootprints();
  const auto at = taps();
  const double tapRatio = interleavedRatio([&] { benchmark::DoNotOptimize(hitsByGeometry(tables, at)); },
                                           [&] { benchmark::DoNotOptimize(hitsByRectangle(footprints, at)); }, 15, 5);
  std::printf("floor derivation, 20 rooms x 20 against 2 rooms x 20: %.2f (at most 15; all pairs would give about 100)\n",
              deriveRatio);
  std::printf("10,000 taps, geometry hit test against footprint rectangles: %.2f (at most 3)\n", tapRatio);
  benchmark::Shutdown();
  return 0;
}
