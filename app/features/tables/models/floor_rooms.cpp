/*
 * Splits the plan's tables between its rooms and the Not Placed tray. Both functions decide by the
 * room id in a table's placement, so with unique room ids a table lands in one of the two results
 * and never in both. A table whose room is gone gets grouped in floorRooms but is claimed by no
 * room there, and tablesNotPlaced picks it up.
 */
#include "features/tables/models/floor_rooms.h"

#include "core/format/text_trim.h"
#include "features/tables/models/table_names.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quorvel {

bool FloorRoom::hasOpenTable() const {
  return std::any_of(tables.begin(), tables.end(),
                     [](const TableModel& table) { return table.status == TableStatus::occupied; });
}

std::string FloorRoom::label() const { return trimText(room.name); }

std::vector<FloorRoom> floorRooms(const FloorPlan& plan) {
  std::unordered_map<std::string, std::vector<TableModel>> byRoom;
  for (const TableModel& table : plan.tables)
    if (table.placement) byRoom[table.placement->roomId].push_back(table);
  std::vector<FloorRoom> rooms;
  rooms.reserve(plan.rooms.size());
  for (RoomModel& room : sortRooms(plan.rooms)) {
    std::vector<TableModel> tables;
    if (const auto found = byRoom.find(room.id); found != byRoom.end()) tables = found->second;
    // The lookup by room.id must come before this move, which may leave the id empty.
    rooms.push_back(FloorRoom{std::move(room), std::move(tables)});
  }
  return rooms;
}

std::vector<TableModel> tablesNotPlaced(const FloorPlan& plan) {
  std::unordered_set<std::string> roomIds;
  for (const RoomModel& room : plan.rooms) roomIds.insert(room.id);
  std::vector<TableModel> notPlaced;
  for (const TableModel& table : plan.tables)
    if (!table.placement || !roomIds.contains(table.placement->roomId)) notPlaced.push_back(table);
  return notPlaced;
}

}  // namespace quorvel
