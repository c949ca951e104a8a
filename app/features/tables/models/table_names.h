#pragma once

#include "features/tables/models/floor_plan.h"
#include "features/tables/models/room_model.h"
#include "features/tables/models/table_model.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvel {

// The comparison key of table and room names: every white-space character removed, lower case.
std::string normalizeTableValue(std::string_view text);

// Texts compared by UTF-16 code units, the order names are sorted in.
bool codeUnitLess(std::string_view a, std::string_view b);

std::string tableNameTakenMessage(std::string_view name);

// Why the proposed name can't be used, or none. `id` is the table being named, `was` its name:
// a table may go on using its own name.
std::optional<std::string> tableNameRefusal(const std::vector<TableModel>& tables, std::string_view proposed,
                                            const std::optional<std::string>& id = std::nullopt,
                                            const std::optional<std::string>& was = std::nullopt);

// The name keys of a list of tables, made once for many refusals against the same list.
class TableNameKeys {
 public:
  explicit TableNameKeys(const std::vector<TableModel>& tables);
  // tableNameRefusal against the tables given.
  std::optional<std::string> refusal(std::string_view proposed, const std::optional<std::string>& id = std::nullopt,
                                     const std::optional<std::string>& was = std::nullopt) const;

 private:
  std::unordered_multimap<std::string, std::string> idsByKey_;
};

// The suggested name of a new table, continuing the numbering most in use.
std::string nextTableName(const std::vector<TableModel>& tables);

// Display order: rooms with a position first, by position; then by name key and name.
std::vector<RoomModel> sortRooms(std::vector<RoomModel> rooms);

// The trimmed name of the table's room; empty when not placed or the room is gone.
std::string roomNameOf(const std::vector<RoomModel>& rooms, const TableModel& table);

// Name key -> the first room with that key in display order.
std::map<std::string, RoomModel> roomRecords(const std::vector<RoomModel>& rooms);

struct DuplicateRoom {
  RoomModel duplicate;
  RoomModel kept;
};
// The rooms, in list order, whose name key belongs to another room.
std::vector<DuplicateRoom> duplicateRooms(const std::vector<RoomModel>& rooms);

// Whether a room other than `except` already has this name's key.
bool roomNameTaken(const FloorPlan& plan, std::string_view name, const std::optional<std::string>& except = std::nullopt);

}  // namespace quorvel
