#pragma once

// Edit Layout's draft: the edits made since the editor opened, kept apart from the live plan and
// laid over it whenever the plan is drawn. Every operation is pure: it takes the live plan and
// gives a new draft (or a refusal), leaving this one as it was, so a refused edit costs nothing
// and live changes from other devices keep flowing underneath.

#include "features/tables/models/floor_plan.h"
#include "features/tables/models/room_model.h"
#include "features/tables/models/table_model.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

// One changed item: no `before` means created, no `after` means deleted.
template <class T>
struct ItemChange {
  std::optional<T> before;
  std::optional<T> after;
  bool operator==(const ItemChange&) const = default;
};
using TableChange = ItemChange<TableModel>;
using RoomChange = ItemChange<RoomModel>;

// What a save writes: the before and after of every table and room the draft touched.
struct FloorPlanChanges {
  std::vector<TableChange> tables;
  std::vector<RoomChange> rooms;
  bool isEmpty() const { return tables.empty() && rooms.empty(); }
  bool operator==(const FloorPlanChanges&) const = default;
};

struct DraftAccepted;
struct DraftRefused;
using DraftResult = std::variant<DraftAccepted, DraftRefused>;

// name + " moved to make room."
std::string tableMovedMessage(const std::string& name);
// "There's no space for " + name + ". It's in Not Placed."
std::string tableNotPlacedMessage(const std::string& name);

class FloorPlanDraft {
 public:
  FloorPlanDraft();

  // The plan the editor shows: edited tables keep their live status.
  FloorPlan apply(const FloorPlan& live) const;
  FloorPlanChanges changes() const;
  // Rooms of the plan in display order carry positions 0, 1, 2, ...
  FloorPlanDraft numberRooms(const FloorPlan& live) const;

  DraftResult addRoom(const FloorPlan& live, const std::string& name, const std::string& newRoomId) const;
  DraftResult renameRoom(const FloorPlan& live, const std::string& roomId, const std::string& name) const;
  DraftResult resizeRoom(const FloorPlan& live, const std::string& roomId, int columns, int rows) const;
  DraftResult moveRoom(const FloorPlan& live, const std::string& roomId, int targetIndex) const;
  DraftResult deleteRoom(const FloorPlan& live, const std::string& roomId) const;

  DraftResult addTable(const FloorPlan& live, const std::string& newTableId, const std::string& name,
                       const std::string& roomId, int seats, TableShape shape) const;
  struct TableUpdate {
    std::optional<std::string> name;
    std::optional<std::string> roomId;
    std::optional<int> seats;
    std::optional<TableShape> shape;
  };
  DraftResult updateTable(const FloorPlan& live, const std::string& tableId, const TableUpdate& update) const;
  // For drops from the Not Placed tray (`shape` for a table that has none) and drags.
  DraftResult placeAt(const FloorPlan& live, const std::string& tableId, int column, const std::string& roomId,
                      int row, std::optional<TableShape> shape = std::nullopt) const;
  DraftResult rotate(const FloorPlan& live, const std::string& tableId) const;
  FloorPlanDraft unplace(const FloorPlan& live, const std::string& tableId) const;
  // Whether the table may go (no open visit or reservation) is asked of the store beforehand.
  FloorPlanDraft deleteTable(const FloorPlan& live, const std::string& tableId) const;

 private:
  template <class T>
  class Edits;
  using TableEdits = Edits<TableModel>;
  using RoomEdits = Edits<RoomModel>;

  FloorPlanDraft(std::shared_ptr<const TableEdits> tables, std::shared_ptr<const RoomEdits> rooms);
  FloorPlanDraft withTables(TableEdits tables) const;
  FloorPlanDraft withRooms(RoomEdits rooms) const;
  FloorPlanDraft numbered(const FloorPlan& live, const std::vector<RoomModel>& ordered) const;
  DraftResult put(const FloorPlan& live, const FloorPlan& plan, const TableModel& was, TableModel asked) const;

  std::shared_ptr<const TableEdits> tables_;
  std::shared_ptr<const RoomEdits> rooms_;
};

struct DraftAccepted {
  FloorPlanDraft draft;
  std::optional<std::string> message;  // a note to show as information
};

struct DraftRefused {
  std::string message;
  std::optional<CellRect> conflict;  // the footprint in the way, for a drop preview
};

// One table tried at cell after cell of one room, as a drag does: each outcome is placeAt's, from
// the room's other tables gathered once rather than from a copy of the plan per step.
class DropTrial {
 public:
  // `plan` is the draft laid over the live plan; `shape` is for a table that has none. Throws
  // as placeAt does for a table the plan lacks, and for a shapeless table in a room it has.
  DropTrial(const FloorPlan& plan, const std::string& tableId, const std::string& roomId,
            std::optional<TableShape> shape = std::nullopt);

  struct Outcome {
    bool fits = false;
    CellRect footprint;  // slid inside the room near an edge
  };
  // The table with its top-left corner asked at that cell; null when the room is gone.
  std::optional<Outcome> at(int column, int row) const;

 private:
  std::optional<GridSize> room_;
  int width_ = 0;
  int height_ = 0;
  std::optional<CellRect> before_;  // where the table stands now, when in this room
  std::vector<CellRect> obstacles_;
};

}  // namespace quorvel
