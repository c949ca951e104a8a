/*
 * Replays a draft's changes over the plan the server holds and returns the resulting plan. The
 * work runs in a fixed order: first every change is matched against the stored item it started
 * from, then the new plan is built, and last the changed rooms and tables are checked within that
 * new plan. The last step needs the finished plan, because a change can depend on others of the
 * same save, such as a table placed in a room that is created with it. A problem at any point
 * throws, so the caller gets either the whole result or nothing.
 */
#include "features/tables/models/floor_plan_check.h"

#include "core/errors/exceptions.h"
#include "core/format/text_trim.h"
#include "features/tables/models/table_names.h"

#include <unordered_map>
#include <unordered_set>

namespace quorvel {
namespace {

constexpr char kChangedElsewhere[] = "The floor plan changed on another device.";

[[noreturn]] void refuseSave(const std::string& message = kChangedElsewhere) {
  throw FriendlyMessageException(message);
}

// A change must hold at least one side: before alone is a deletion, after alone a creation. With
// neither, this would dereference an empty optional.
template <class T>
const std::string& changedId(const ItemChange<T>& change) {
  return change.after ? change.after->id : change.before->id;
}

// The index points into the given vector, which must outlive it and stay unmodified. If an id
// occurs twice, the first item wins, as in FloorPlan::room and FloorPlan::table.
template <class T>
std::unordered_map<std::string, const T*> byIdOf(const std::vector<T>& items) {
  std::unordered_map<std::string, const T*> index;
  index.reserve(items.size());
  for (const T& item : items) index.try_emplace(item.id, &item);
  return index;
}

// The server's items with each changed one replaced and each deleted one left out, then the
// created ones in change order.
template <class T>
std::vector<T> itemsAfter(const std::vector<T>& server, const std::vector<ItemChange<T>>& changes) {
  // Created items have no before and are left out here, to be appended at the end.
  std::unordered_map<std::string, const ItemChange<T>*> changed;
  for (const auto& change : changes)
    if (change.before) changed[change.before->id] = &change;
  std::vector<T> result;
  result.reserve(server.size() + changes.size());
  for (const T& item : server) {
    const auto found = changed.find(item.id);
    if (found == changed.end()) {
      result.push_back(item);
    } else if (found->second->after) {
      result.push_back(*found->second->after);
    }
  }
  for (const auto& change : changes)
    if (!change.before && change.after) result.push_back(*change.after);
  return result;
}

}  // namespace

FloorPlan applyFloorPlanChanges(const FloorPlan& server, const FloorPlanChanges& changes) {
  // Rooms and tables as the editor first saw them.
  const auto serverRooms = byIdOf(server.rooms);
  for (const RoomChange& change : changes.rooms) {
    const auto found = serverRooms.find(changedId(change));
    const RoomModel* stored = found == serverRooms.end() ? nullptr : found->second;
    if (!change.before) {
      if (stored) refuseSave();
      continue;
    }
    if (!stored) refuseSave();
    // A room that already holds the wanted values passes as well, so two devices making the same
    // room edit don't collide. Tables get no such allowance below.
    if (!(*stored == *change.before) && !(change.after && *stored == *change.after)) refuseSave();
  }
  const auto serverTables = byIdOf(server.tables);
  for (const TableChange& change : changes.tables) {
    const auto found = serverTables.find(changedId(change));
    const TableModel* stored = found == serverTables.end() ? nullptr : found->second;
    if (!change.before) {
      if (stored) refuseSave();
    } else if (!stored || !stored->storesSameAs(*change.before)) {
      refuseSave();
    }
    if (change.after && trimTextView(change.after->name).empty()) refuseSave("Table name is required.");
  }

  // Safe to build only now: itemsAfter replaces items without comparing them, and a change to an
  // item the server lacks would vanish silently.
  FloorPlan result{itemsAfter(server.tables, changes.tables), itemsAfter(server.rooms, changes.rooms)};

  // Each lookup below is made once for the whole result, so the check grows with the changes
  // plus the plan, not with their product.
  std::unordered_multiset<std::string> roomKeys;
  for (const RoomModel& room : result.rooms) roomKeys.insert(normalizeTableValue(room.name));
  std::unordered_map<std::string, FloorPlan> byRoom;  // each room with the tables placed in it
  for (const RoomModel& room : result.rooms) byRoom[room.id].rooms.push_back(room);
  // Unlike byRoom, this also keeps tables that point at a room missing from the result, which is
  // how a deleted room with tables still in it is noticed below.
  std::unordered_map<std::string, std::vector<TableModel>> placedIn;
  for (const TableModel& table : result.tables) {
    if (!table.placement) continue;
    placedIn[table.placement->roomId].push_back(table);
    const auto room = byRoom.find(table.placement->roomId);
    if (room != byRoom.end()) room->second.tables.push_back(table);
  }

  for (const RoomChange& change : changes.rooms) {
    if (!change.after) {
      if (placedIn.contains(change.before->id)) refuseSave();
      continue;
    }
    const std::string key = normalizeTableValue(change.after->name);
    // The keys include the changed room itself, so a count of 1 is its own name and 2 means a
    // clash. A room whose normalized name stays the same isn't tested, so an existing clash
    // doesn't block resizing it.
    if ((!change.before || normalizeTableValue(change.before->name) != key) && roomKeys.count(key) > 1) refuseSave();
    const auto placed = placedIn.find(change.after->id);
    if (placed != placedIn.end()) {
      const GridSize minimum = roomMinimumSize(placed->second);
      if (change.after->columns < minimum.columns || change.after->rows < minimum.rows) refuseSave();
    }
  }

  const TableNameKeys names(result.tables);
  // Stands in for the room of a table that is unplaced or whose room is missing; fitTable then
  // answers Fits.
  const FloorPlan noRoom;
  for (const TableChange& change : changes.tables) {
    if (!change.after) continue;
    const TableModel& after = *change.after;
    const TableModel* before = change.before ? &*change.before : nullptr;
    const auto room = after.placement ? byRoom.find(after.placement->roomId) : byRoom.end();
    if (after.placement) {
      // Only a move into a missing room is refused. A table that already pointed at one can still
      // be renamed or given other seats.
      const bool otherRoom = !before || !before->placement || before->placement->roomId != after.placement->roomId;
      if (otherRoom && room == byRoom.end()) refuseSave();
    }
    // Nothing is relocated here: a table must fit exactly where the draft put it, since the editor
    // never saw any other spot. Passing before excuses overlaps that existed already.
    if (!std::holds_alternative<Fits>(fitTable(room == byRoom.end() ? noRoom : room->second, after, false, before)))
      refuseSave();
    const std::optional<std::string> was = before ? std::optional<std::string>(before->name) : std::nullopt;
    if (auto refusal = names.refusal(after.name, after.id, was)) refuseSave(*refusal);
  }
  return result;
}

}  // namespace quorvel
