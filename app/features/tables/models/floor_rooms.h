#pragma once

#include "features/tables/models/floor_plan.h"

#include <string>
#include <vector>

namespace quorvel {

// A room of the plan with the tables standing in it, in plan order.
struct FloorRoom {
  RoomModel room;
  std::vector<TableModel> tables;

  bool hasOpenTable() const;  // any of its tables is occupied
  std::string label() const;  // the room name trimmed
};

// One FloorRoom per room of the plan, in display order.
std::vector<FloorRoom> floorRooms(const FloorPlan& plan);

// The Not Placed tray: tables, in plan order, without a placement or in a room the plan lacks.
std::vector<TableModel> tablesNotPlaced(const FloorPlan& plan);

}  // namespace quorvel
