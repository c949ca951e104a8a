/*
 * Holds the unsaved edits of a floor plan as a layer over the live one. Each operation first
 * applies the layer to the live plan, checks the request against what the editor sees, and returns
 * a new draft or a refusal, leaving the old draft as it was. Edits keeps this layer for one kind
 * of item: the edited values, the originals they started from, and the created and deleted ids.
 * changes() pairs edited values with those originals, which is what a save compares with the
 * server. Requests a user can make in good faith are refused with a message, while bad ids and
 * ranges throw.
 */
#include "features/tables/models/floor_plan_draft.h"

#include "core/format/text_limits.h"
#include "core/errors/exceptions.h"
#include "core/format/text_trim.h"
#include "features/tables/models/table_geometry.h"
#include "features/tables/models/table_names.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace quorvel {
// Named, not anonymous: the edits hold these maps, and the edits' type has linkage.
namespace floor_plan_draft_detail {

// A map that remembers the order its keys were first set in.
template <class T>
class DraftOrderedMap {
 public:
  // The pointer survives later insertions, as an unordered_map doesn't move its elements, but not
  // the erasure or replacement of the map.
  const T* find(const std::string& id) const {
    const auto found = values_.find(id);
    return found == values_.end() ? nullptr : &found->second;
  }
  // Setting a known id again replaces its value and keeps its place in the order.
  void set(const std::string& id, T value) {
    const auto [at, inserted] = values_.insert_or_assign(id, std::move(value));
    if (inserted) order_.push_back(id);
  }
  // An id that is set again after this goes to the end of the order.
  void erase(const std::string& id) {
    if (values_.erase(id)) std::erase(order_, id);
  }
  const std::vector<std::string>& ids() const { return order_; }

 private:
  std::vector<std::string> order_;
  std::unordered_map<std::string, T> values_;
};

}  // namespace floor_plan_draft_detail

namespace {

using floor_plan_draft_detail::DraftOrderedMap;

template <class T>
const T* draftItemIn(const std::vector<T>& items, const std::string& id) {
  const auto found = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.id == id; });
  return found == items.end() ? nullptr : &*found;
}

bool draftContains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Halves away from zero.
int draftRoundHalf(int numerator) { return static_cast<int>(std::lround(numerator / 2.0)); }

// The plan with `table` standing in place of the table with its id (or added at the end).
FloorPlan planWithTable(const FloorPlan& plan, const TableModel& table) {
  FloorPlan changed = plan;
  const auto found = std::find_if(changed.tables.begin(), changed.tables.end(),
                                  [&](const TableModel& each) { return each.id == table.id; });
  if (found == changed.tables.end())
    changed.tables.push_back(table);
  else
    *found = table;
  return changed;
}

// For ids the caller must know to be in the plan; an unknown one throws rather than giving a
// refusal to show. The reference points into the plan, so a caller that keeps it must keep the
// plan alive.
const TableModel& draftRequireTable(const FloorPlan& plan, const std::string& tableId) {
  const TableModel* table = plan.table(tableId);
  if (!table) throw ArgumentError("tableId: not a table of the plan: " + tableId);
  return *table;
}

// Counts tables without a shape too: they take no cells, yet they still belong to the room and
// keep it from being deleted.
std::vector<TableModel> tablesPlacedIn(const FloorPlan& plan, const std::string& roomId) {
  std::vector<TableModel> placed;
  for (const TableModel& table : plan.tables)
    if (table.placement && table.placement->roomId == roomId) placed.push_back(table);
  return placed;
}

DraftRefused refusedWith(std::string message) { return DraftRefused{std::move(message), std::nullopt}; }

// Edited tables are drawn with the live table's status.
TableModel layoutOverLive(const TableModel& edited, const TableModel& live) {
  // The edited copy carries the status from the moment of the edit. Without this, a table that is
  // seated meanwhile would still be drawn with its old status.
  TableModel shown = edited;
  shown.status = live.status;
  return shown;
}

}  // namespace

// The edits of one kind of item. Immutable: every operation gives a new copy.
template <class T>
class FloorPlanDraft::Edits {
 public:
  using Overlay = T (*)(const T& edited, const T& live);
  // Without an overlay the edited item is shown exactly as stored in the draft, as for rooms.
  explicit Edits(Overlay overlay = nullptr) : overlay_(overlay) {}

  bool created(const std::string& id) const { return draftContains(created_, id); }

  Edits touch(const std::vector<T>& live, const T& item) const {
    // A created item has no live original to remember, so editing it just replaces its value.
    if (created(item.id)) return create(item);
    Edits next = *this;
    // The original is recorded on the first touch and never refreshed. If another device changes
    // the item later, the save still compares against what this editor started from and so detects
    // the clash.
    if (!next.before_.find(item.id)) {
      const T* first = draftItemIn(live, item.id);
      if (!first) throw ArgumentError("id: not a live item: " + item.id);
      next.before_.set(item.id, *first);
    }
    next.edited_.set(item.id, item);
    return next;
  }

  Edits create(const T& item) const {
    Edits next = *this;
    next.edited_.set(item.id, item);
    // Creating an id again updates the value without listing it twice, which would show the item
    // twice.
    if (!created(item.id)) next.created_.push_back(item.id);
    return next;
  }

  Edits drop(const std::vector<T>& live, const std::string& id) const {
    Edits next = *this;
    // The edit goes first, otherwise changes() would report the item both as edited and as
    // deleted.
    next.edited_.erase(id);
    // An item created in this draft disappears without trace, since the server never had it.
    if (created(id)) {
      std::erase(next.created_, id);
      return next;
    }
    // A deletion needs the original as well, because the save checks that the item is still as it
    // was. If the item was edited before, the original from that first edit stays.
    if (!next.before_.find(id)) {
      const T* first = draftItemIn(live, id);
      if (!first) throw ArgumentError("id: not a live item: " + id);
      next.before_.set(id, *first);
    }
    if (!draftContains(next.deleted_, id)) next.deleted_.push_back(id);
    return next;
  }

  // Live items keep their order, and created ones follow in the order they were made. An edited
  // item that has vanished from the live list isn't shown, but it stays in changes(), so the save
  // is refused instead of losing the edit unnoticed.
  std::vector<T> apply(const std::vector<T>& live) const {
    std::vector<T> shown;
    shown.reserve(live.size() + created_.size());
    for (const T& item : live) {
      if (draftContains(deleted_, item.id)) continue;
      if (const T* edited = edited_.find(item.id))
        shown.push_back(overlay_ ? overlay_(*edited, item) : *edited);
      else
        shown.push_back(item);
    }
    for (const std::string& id : created_) shown.push_back(*edited_.find(id));
    return shown;
  }

  template <class Same>
  std::vector<ItemChange<T>> changes(Same same) const {
    // Edits and creations come in the order the ids were first edited, deletions last.
    std::vector<ItemChange<T>> out;
    for (const std::string& id : edited_.ids()) {
      const T& item = *edited_.find(id);
      if (created(id)) {
        out.push_back({std::nullopt, item});
        continue;
      }
      // Present for every edited id that wasn't created, because touch records it before setting
      // the value.
      const T& before = *before_.find(id);
      // An item edited back to its original is left out: renaming A to B and then to A again gives
      // no change.
      if (!same(item, before)) out.push_back({before, item});
    }
    for (const std::string& id : deleted_) out.push_back({*before_.find(id), std::nullopt});
    return out;
  }

 private:
  Overlay overlay_;
  DraftOrderedMap<T> edited_;  // id -> the item as edited, in the order ids were first edited
  DraftOrderedMap<T> before_;  // id -> the live item when the id was first touched or deleted
  // Each id here must have a value in edited_, as apply reads it without a check.
  std::vector<std::string> created_;
  // Each id here must have its original in before_, as changes() reads it without a check.
  std::vector<std::string> deleted_;
};

std::string tableMovedMessage(const std::string& name) { return name + " moved to make room."; }

std::string tableNotPlacedMessage(const std::string& name) {
  return "There's no space for " + name + ". It's in Not Placed.";
}

FloorPlanDraft::FloorPlanDraft()
    : tables_(std::make_shared<const TableEdits>(&layoutOverLive)), rooms_(std::make_shared<const RoomEdits>()) {}

FloorPlanDraft::FloorPlanDraft(std::shared_ptr<const TableEdits> tables, std::shared_ptr<const RoomEdits> rooms)
    : tables_(std::move(tables)), rooms_(std::move(rooms)) {}

// Drafts share their edits through pointers to const, so a new draft copies just the half that
// changed and an older draft stays valid.
FloorPlanDraft FloorPlanDraft::withTables(TableEdits tables) const {
  return FloorPlanDraft(std::make_shared<const TableEdits>(std::move(tables)), rooms_);
}

FloorPlanDraft FloorPlanDraft::withRooms(RoomEdits rooms) const {
  return FloorPlanDraft(tables_, std::make_shared<const RoomEdits>(std::move(rooms)));
}

FloorPlan FloorPlanDraft::apply(const FloorPlan& live) const {
  return FloorPlan{tables_->apply(live.tables), rooms_->apply(live.rooms)};
}

FloorPlanChanges FloorPlanDraft::changes() const {
  // These are the same comparisons the save makes against the server's items, so an edit counts as
  // a change here exactly when it would count as one there.
  return FloorPlanChanges{
      tables_->changes([](const TableModel& a, const TableModel& b) { return a.storesSameAs(b); }),
      rooms_->changes([](const RoomModel& a, const RoomModel& b) { return a == b; })};
}

// Gives the rooms positions 0, 1, 2 and so on in the given order, touching just those whose
// position differs. Swapping the first two of four rooms therefore changes two rooms, and the
// other two can't collide with edits made elsewhere.
FloorPlanDraft FloorPlanDraft::numbered(const FloorPlan& live, const std::vector<RoomModel>& ordered) const {
  RoomEdits rooms = *rooms_;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const RoomModel& room = ordered[i];
    const int position = static_cast<int>(i);
    // A room known neither to the live plan nor to the draft is one addRoom has just appended, so
    // it is created here.
    if (!live.room(room.id) && !rooms.created(room.id))
      rooms = rooms.create(room.copyWith(std::nullopt, std::nullopt, position));
    else if (room.position != position)
      rooms = rooms.touch(live.rooms, room.copyWith(std::nullopt, std::nullopt, position));
  }
  return withRooms(std::move(rooms));
}

FloorPlanDraft FloorPlanDraft::numberRooms(const FloorPlan& live) const {
  return numbered(live, sortRooms(apply(live).rooms));
}

DraftResult FloorPlanDraft::addRoom(const FloorPlan& live, const std::string& name,
                                    const std::string& newRoomId) const {
  const std::string trimmed = trimText(name);
  if (trimmed.empty()) return refusedWith("Enter a room name.");
  if (const auto tooLong = textTooLong(trimmed, textLimits::roomName)) return refusedWith(tooLong->toStdString());
  const FloorPlan plan = apply(live);
  if (roomNameTaken(plan, trimmed)) return refusedWith("This room already exists.");
  // The live plan is asked as well, because a room deleted in this draft is gone from the applied
  // plan while its id is still in use.
  if (plan.room(newRoomId) || live.room(newRoomId)) throw ArgumentError("id: already a room: " + newRoomId);
  std::vector<RoomModel> ordered = sortRooms(plan.rooms);
  // Has no position yet; numbered creates it with the last one, as it stands at the end of the
  // list.
  ordered.push_back(RoomModel{newRoomId, trimmed, 32, 18, std::nullopt});
  return DraftAccepted{numbered(live, ordered), std::nullopt};
}

DraftResult FloorPlanDraft::renameRoom(const FloorPlan& live, const std::string& roomId,
                                       const std::string& name) const {
  const std::string trimmed = trimText(name);
  if (trimmed.empty()) return refusedWith("Enter a room name.");
  if (const auto tooLong = textTooLong(trimmed, textLimits::roomName)) return refusedWith(tooLong->toStdString());
  const FloorPlan plan = apply(live);
  const RoomModel* room = plan.room(roomId);
  if (!room) return refusedWith("This room no longer exists.");
  if (roomNameTaken(plan, trimmed, roomId)) return refusedWith("This room already exists.");
  return DraftAccepted{withRooms(rooms_->touch(live.rooms, room->copyWith(std::nullopt, trimmed))), std::nullopt};
}

DraftResult FloorPlanDraft::resizeRoom(const FloorPlan& live, const std::string& roomId, int columns,
                                       int rows) const {
  if (columns < 12 || columns > 100) throw ArgumentError("columns: not from 12 to 100: " + std::to_string(columns));
  if (rows < 12 || rows > 100) throw ArgumentError("rows: not from 12 to 100: " + std::to_string(rows));
  const FloorPlan plan = apply(live);
  const RoomModel* room = plan.room(roomId);
  if (!room) return refusedWith("This room no longer exists.");
  // Measured on the plan as drafted, so tables already moved away in this draft no longer count.
  // With the farthest table ending at column 30, 30 columns are accepted and 29 refused.
  const GridSize minimum = roomMinimumSize(tablesPlacedIn(plan, roomId));
  if (columns < minimum.columns || rows < minimum.rows) return refusedWith("Move its tables first.");
  // copyWith takes columns, name, position and rows in that order. Position and both sizes are
  // integers, so a swapped argument would still compile.
  return DraftAccepted{withRooms(rooms_->touch(live.rooms, room->copyWith(columns, std::nullopt, std::nullopt, rows))),
                       std::nullopt};
}

DraftResult FloorPlanDraft::moveRoom(const FloorPlan& live, const std::string& roomId, int targetIndex) const {
  std::vector<RoomModel> ordered = sortRooms(apply(live).rooms);
  const auto found =
      std::find_if(ordered.begin(), ordered.end(), [&](const RoomModel& room) { return room.id == roomId; });
  if (found == ordered.end()) return refusedWith("This room no longer exists.");
  // Copied before the erase, which invalidates the iterator.
  RoomModel moving = *found;
  ordered.erase(found);
  // The index counts in the list without the moving room. With A, B, C, moving A to 1 gives B, A,
  // C, and any index above 2 puts it last.
  const int index = std::clamp(targetIndex, 0, static_cast<int>(ordered.size()));
  ordered.insert(ordered.begin() + index, std::move(moving));
  return DraftAccepted{numbered(live, ordered), std::nullopt};
}

DraftResult FloorPlanDraft::deleteRoom(const FloorPlan& live, const std::string& roomId) const {
  const FloorPlan plan = apply(live);
  // Asked before the room's existence, so tables still pointing at a vanished room give this
  // message first.
  if (!tablesPlacedIn(plan, roomId).empty()) return refusedWith("Move or delete its tables first.");
  if (!plan.room(roomId)) return refusedWith("This room no longer exists.");
  return DraftAccepted{withRooms(rooms_->drop(live.rooms, roomId)), std::nullopt};
}

DraftResult FloorPlanDraft::addTable(const FloorPlan& live, const std::string& newTableId, const std::string& name,
                                     const std::string& roomId, int seats, TableShape shape) const {
  if (seats < 1 || seats > 20) throw ArgumentError("seats: not from 1 to 20: " + std::to_string(seats));
  const FloorPlan plan = apply(live);
  // As with rooms, an id deleted in the draft but still live can't be taken again.
  if (plan.table(newTableId) || live.table(newTableId)) throw ArgumentError("id: already a table: " + newTableId);
  if (!plan.room(roomId)) return refusedWith("This room no longer exists.");
  if (auto refusal = tableNameRefusal(plan.tables, name)) return refusedWith(std::move(*refusal));

  TableModel table;
  table.id = newTableId;
  table.name = trimText(name);
  table.seats = seats;
  table.shape = shape;
  // The search starts at this corner, so the new table lands at the free spot nearest to the top
  // left.
  table.placement = TablePlacement{roomId, 0, 0, 0};
  table.status = TableStatus::available;
  // A new table goes where it leaves the others their names, else wherever it fits at all.
  const FloorPlan withNew = planWithTable(plan, table);
  // A clearance of 1 keeps a free cell around each other table and two rows under it. If no spot
  // like that is left, the second try accepts tables standing edge to edge.
  Fit fit = fitTable(withNew, table, true, nullptr, 1);
  if (std::holds_alternative<NoSpace>(fit)) fit = fitTable(withNew, table, true);
  std::optional<std::string> note;
  if (const auto* moved = std::get_if<MovedTo>(&fit)) {
    table.placement = moved->placement;
  } else if (std::holds_alternative<NoSpace>(fit)) {
    // A full room doesn't stop the table from being added: it keeps its shape but has no place,
    // and the note says so.
    table.placement.reset();
    note = tableNotPlacedMessage(table.name);
  }
  return DraftAccepted{withTables(tables_->create(table)), std::move(note)};
}

DraftResult FloorPlanDraft::updateTable(const FloorPlan& live, const std::string& tableId,
                                        const TableUpdate& update) const {
  if (update.seats && (*update.seats < 1 || *update.seats > 20))
    throw ArgumentError("seats: not from 1 to 20: " + std::to_string(*update.seats));
  const FloorPlan plan = apply(live);
  const TableModel& table = draftRequireTable(plan, tableId);
  std::optional<std::string> name;
  if (update.name) {
    name = trimText(*update.name);
    if (auto refusal = tableNameRefusal(plan.tables, *name, tableId, table.name)) return refusedWith(std::move(*refusal));
  }
  // An unplaced table given a room counts as moving too, which is how this method places one.
  const bool moving = update.roomId && (!table.placement || table.placement->roomId != *update.roomId);
  if (moving && !plan.room(*update.roomId)) return refusedWith("This room no longer exists.");

  TableModel changed = table.copyWith(name, update.seats);
  // The update's shape wins over the table's own. With neither, the table can't be placed, but its
  // name and seats can still change.
  const std::optional<TableShape> shape = update.shape ? update.shape : table.shape;
  if (moving && !shape) return refusedWith("Choose a shape to place it.");
  if (shape) {
    std::optional<TablePlacement> placement = table.placement;
    // Starts at the room's corner and leaves the spot to the search below; the rotation carries
    // over.
    if (moving) placement = TablePlacement{*update.roomId, 0, 0, table.placement ? table.placement->rotation : 0};
    changed = changed.withLayout(shape, placement);
  }

  // New seats or a new shape can make the footprint larger, so the table may need to shift to a
  // free spot. Overlaps it already had are excused, except in a new room, where the old place
  // doesn't count.
  const Fit fit = fitTable(planWithTable(plan, changed), changed, true, &table);
  std::optional<std::string> note;
  // Unlike in addTable, a lack of space refuses the whole update, so a new name or seat count sent
  // with it isn't kept either.
  if (std::holds_alternative<NoSpace>(fit)) return refusedWith("There's no space for this table. Make the room bigger.");
  if (const auto* moved = std::get_if<MovedTo>(&fit)) {
    changed.placement = moved->placement;
    // A note is given only when the table shifted within its own room. In a new room its spot
    // always comes from the search, so there is nothing unexpected to tell.
    if (!moving) note = tableMovedMessage(changed.name);
  }
  return DraftAccepted{withTables(tables_->touch(live.tables, changed)), std::move(note)};
}

DraftResult FloorPlanDraft::placeAt(const FloorPlan& live, const std::string& tableId, int column,
                                    const std::string& roomId, int row, std::optional<TableShape> shape) const {
  const FloorPlan plan = apply(live);
  // Uses the same trial as a preview can, so a spot it shows as free is accepted here for the same
  // plan. The constructor also throws for an unknown table or a missing shape.
  const std::optional<DropTrial::Outcome> tried = DropTrial(plan, tableId, roomId, shape).at(column, row);
  if (!tried) return refusedWith("This room no longer exists.");
  if (!tried->fits) return DraftRefused{"Tables can't overlap.", tried->footprint};
  const TableModel& table = draftRequireTable(plan, tableId);
  const int rotation = table.placement ? table.placement->rotation : 0;
  // Takes the corner from the trial, not the cell asked for, as the trial may have slid the table
  // inside the room.
  const TablePlacement placement{roomId, tried->footprint.left, tried->footprint.top, rotation};
  // The table's own shape comes first and the argument fills in when there is none. DropTrial
  // chooses the same way; otherwise the footprint tested and the one stored could differ.
  return DraftAccepted{withTables(tables_->touch(live.tables, table.withLayout(table.shape ? table.shape : shape, placement))),
                       std::nullopt};
}

DraftResult FloorPlanDraft::rotate(const FloorPlan& live, const std::string& tableId) const {
  const FloorPlan plan = apply(live);
  const TableModel& table = draftRequireTable(plan, tableId);
  if (!table.shape || !table.placement) throw StateError("only a placed table turns");
  const TablePlacement& at = *table.placement;
  const TableGeometry& was = TableGeometry::of(*table.shape, table.seats, at.rotation);
  const int rotation = nextTableRotation(at.rotation);
  const TableGeometry& turned = TableGeometry::of(*table.shape, table.seats, rotation);
  // Turning about the footprint's centre.
  const TablePlacement placement{at.roomId, at.column + draftRoundHalf(was.columns() - turned.columns()),
                                 at.row + draftRoundHalf(was.rows() - turned.rows()), rotation};
  // A footprint of 4 by 2 at column 5, row 5 turns into 2 by 4 at column 6, row 4. Halves round
  // away from zero in both directions, so from 3 by 2 to 2 by 3 the shift is +1 and -1, and
  // turning back cancels it. Near an edge, put may still slide the table.
  return put(live, plan, table, table.withLayout(table.shape, placement));
}

DraftResult FloorPlanDraft::put(const FloorPlan& live, const FloorPlan& plan, const TableModel& was,
                                TableModel asked) const {
  // A drop near an edge slides inside rather than failing.
  if (const auto footprint = footprintOf(asked)) {
    if (const RoomModel* room = plan.room(asked.placement->roomId)) {
      const int width = footprint->right - footprint->left;
      const int height = footprint->bottom - footprint->top;
      // The inner max keeps the upper bound from falling below 0, which clamp doesn't allow. A
      // table wider than its room goes to column 0 and is then judged by fitTable.
      asked.placement->column = std::clamp(asked.placement->column, 0, std::max(room->columns - width, 0));
      asked.placement->row = std::clamp(asked.placement->row, 0, std::max(room->rows - height, 0));
    }
  }
  // Without relocation the answer is Fits or Blocked, so a turn that hits another table is refused
  // instead of moving the table elsewhere.
  const Fit fit = fitTable(planWithTable(plan, asked), asked, false, &was);
  if (const auto* blocked = std::get_if<Blocked>(&fit)) return DraftRefused{"Tables can't overlap.", blocked->footprint};
  return DraftAccepted{withTables(tables_->touch(live.tables, asked)), std::nullopt};
}

FloorPlanDraft FloorPlanDraft::unplace(const FloorPlan& live, const std::string& tableId) const {
  const FloorPlan plan = apply(live);
  const TableModel& table = draftRequireTable(plan, tableId);
  // Nothing to take off the plan, so the draft comes back unchanged.
  if (!table.shape || !table.placement) return *this;
  // The shape stays, so the table can be placed again without choosing one.
  return withTables(tables_->touch(live.tables, table.withLayout(table.shape, std::nullopt)));
}

FloorPlanDraft FloorPlanDraft::deleteTable(const FloorPlan& live, const std::string& tableId) const {
  // Called for its check alone: an id that isn't in the plan as drafted throws, even if the live
  // plan still has it.
  draftRequireTable(apply(live), tableId);
  return withTables(tables_->drop(live.tables, tableId));
}

// Gathers once what doesn't depend on the drop cell: the room's size, the table's size and the
// obstacles. at() can then be asked for many cells in a row without going through the plan again.
DropTrial::DropTrial(const FloorPlan& plan, const std::string& tableId, const std::string& roomId,
                     std::optional<TableShape> shape) {
  const TableModel& table = draftRequireTable(plan, tableId);
  const RoomModel* room = plan.room(roomId);
  // Leaves room_ empty, which makes at() answer nullopt and placeAt refuse.
  if (!room) return;
  const std::optional<TableShape> placedShape = table.shape ? table.shape : shape;
  if (!placedShape) throw ArgumentError("shape: a table is placed with a shape");
  const TableGeometry& geometry =
      TableGeometry::of(*placedShape, table.seats, table.placement ? table.placement->rotation : 0);
  room_ = GridSize{room->columns, room->rows};
  width_ = geometry.columns();
  height_ = geometry.rows();
  // Set only when the table already stands in this room; coming from elsewhere, it has no overlap
  // to be excused.
  if (table.placement && table.placement->roomId == roomId) before_ = footprintOf(table);
  // As fitTable sees them: the other tables of the room, less those the table stood over.
  for (const TableModel& other : plan.tables) {
    if (other.id == tableId || !other.placement || other.placement->roomId != roomId) continue;
    const std::optional<CellRect> footprint = footprintOf(other);
    if (footprint && !(before_ && footprint->overlaps(*before_))) obstacles_.push_back(*footprint);
  }
}

std::optional<DropTrial::Outcome> DropTrial::at(int column, int row) const {
  if (!room_) return std::nullopt;
  // A drop near an edge slides inside rather than failing.
  const int left = std::clamp(column, 0, std::max(room_->columns - width_, 0));
  // In a room with 12 rows, a table 4 rows high dropped at row 10 slides up to row 8.
  const int top = std::clamp(row, 0, std::max(room_->rows - height_, 0));
  const CellRect footprint{left, top, left + width_, top + height_};
  // Left and top can't be negative after the clamp, so two sides are enough. This fails just for a
  // table larger than the room.
  const bool inside = footprint.right <= room_->columns && footprint.bottom <= room_->rows;
  // Follows the rule in fitAmong, which the save applies again: inside or unmoved, and clear of
  // the others. The two must change together, or a drop accepted here could be refused on saving.
  bool fits = inside || footprint == before_;
  for (const CellRect& other : obstacles_) fits = fits && !other.overlaps(footprint);
  return Outcome{fits, footprint};
}

}  // namespace quorvel
