/*
 * Carries a room between its stored map and RoomModel, and supports copying, printing and hashing
 * it. The ranges are enforced only on reading: copyWith and toMap take values as they stand, so
 * whoever sets a size or position must keep it within the limits fromMap accepts.
 */
#include "features/tables/models/room_model.h"

#include "core/data/firestore/tolerant_parse.h"
#include "core/data/firestore/value.h"
#include "core/errors/error_types.h"

#include <functional>

namespace quorvel {
namespace {

// Both bounds are inclusive. An absent key, another type and a number out of range end in the same
// exception. The range is tested on the stored value before the cast, so the cast to int loses
// nothing.
int integerIn(const cloud::ValueMap& map, std::string_view key, int low, int high) {
  const cloud::Value* value = map.find(key);
  if (!value || !value->isInteger() || value->asInteger() < low || value->asInteger() > high)
    throw MissingFieldException(std::string(key), "not a whole number from " + std::to_string(low) + " to " +
                                                      std::to_string(high));
  return static_cast<int>(value->asInteger());
}

}  // namespace

RoomModel RoomModel::fromMap(const cloud::ValueMap& map) {
  RoomModel room;
  room.id = cloud::requiredString(map, "id");
  room.name = cloud::requiredString(map, "name");
  room.columns = integerIn(map, "columns", 12, 100);
  room.rows = integerIn(map, "rows", 12, 100);
  // A room without a position is valid and keeps it unset, but one that is present must pass the
  // check.
  if (map.contains("position")) room.position = integerIn(map, "position", 0, 999);
  return room;
}

cloud::ValueMap RoomModel::toMap() const {
  cloud::ValueMap map{{"id", id}, {"name", name}, {"columns", columns}, {"rows", rows}};
  if (position) map.set("position", *position);
  return map;
}

RoomModel RoomModel::copyWith(std::optional<int> newColumns, std::optional<std::string> newName,
                              std::optional<int> newPosition, std::optional<int> newRows) const {
  RoomModel copy = *this;
  if (newColumns) copy.columns = *newColumns;
  if (newName) copy.name = std::move(*newName);
  if (newPosition) copy.position = *newPosition;
  if (newRows) copy.rows = *newRows;
  return copy;
}

std::string RoomModel::debugText() const {
  return "RoomModel(" + id + ", " + name + ", " + std::to_string(columns) + " x " + std::to_string(rows) + ", #" +
         (position ? std::to_string(*position) : std::string("null")) + ")";
}

std::size_t RoomModelHash::operator()(const RoomModel& room) const {
  // Hashes the same five fields that equality compares, so equal rooms hash alike. A missing
  // position counts as -1, which no valid position can be.
  std::size_t hash = std::hash<std::string>{}(room.id) * 31u ^ std::hash<std::string>{}(room.name);
  for (int part : {room.columns, room.rows, room.position.value_or(-1)}) hash = hash * 1000003u ^ std::hash<int>{}(part);
  return hash;
}

}  // namespace quorvel
