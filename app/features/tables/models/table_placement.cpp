/*
 * Reads, writes, moves and hashes the place of a table. Reading is strict: each field must have
 * the right type and range and the map may hold nothing else, or a FormatException describes the
 * offending value. The casts to int come last, after those checks have passed.
 */
#include "features/tables/models/table_placement.h"

#include "core/data/firestore/value.h"
#include "core/errors/exceptions.h"
#include "core/format/text_trim.h"

#include <functional>

namespace quorvel {
namespace {

[[noreturn]] void refuse(const std::string& message, const cloud::Value& offending) {
  throw FormatException(message + ": " + offending.describe());
}

bool isIntegerIn(const cloud::Value* value, std::int64_t low, std::int64_t high) {
  return value && value->isInteger() && value->asInteger() >= low && value->asInteger() <= high;
}

}  // namespace

TablePlacement TablePlacement::fromStored(const cloud::Value& stored) {
  const cloud::ValueMap* map = stored.mapOrNull();
  if (!map) refuse("placement is not a map", stored);
  const cloud::Value* roomId = map->find("roomId");
  // A missing field has no value to describe, so a null value stands in for it in the message, as
  // in the checks below.
  if (!roomId || !roomId->isText() || isBlankText(roomId->asText()))
    refuse("placement roomId is not a room id", roomId ? *roomId : cloud::Value(nullptr));
  const cloud::Value* rotation = map->find("rotation");
  const bool isStep = rotation && rotation->isInteger() &&
                      (rotation->asInteger() == 0 || rotation->asInteger() == 90 || rotation->asInteger() == 180 ||
                       rotation->asInteger() == 270);
  if (!isStep) refuse("placement rotation is not a step", rotation ? *rotation : cloud::Value(nullptr));
  // Four keys are needed by name, so a count of exactly four leaves no room for a fifth. If an
  // unknown key takes the place of column or row, the count passes and the check of that field
  // refuses.
  if (map->size() != 4) {
    cloud::ValueArray keys;
    for (const auto& entry : *map) keys.emplace_back(entry.key);
    refuse("placement holds unknown keys", cloud::Value(std::move(keys)));
  }
  const cloud::Value* column = map->find("column");
  if (!isIntegerIn(column, 0, 99))
    refuse("placement column is not a cell of the grid", column ? *column : cloud::Value(nullptr));
  const cloud::Value* row = map->find("row");
  if (!isIntegerIn(row, 0, 99)) refuse("placement row is not a cell of the grid", row ? *row : cloud::Value(nullptr));
  return TablePlacement{roomId->asText(), static_cast<int>(column->asInteger()), static_cast<int>(row->asInteger()),
                        static_cast<int>(rotation->asInteger())};
}

cloud::ValueMap TablePlacement::toMap() const {
  return cloud::ValueMap{{"roomId", roomId}, {"column", column}, {"row", row}, {"rotation", rotation}};
}

// Room and rotation stay. The new cell is taken as given, with no check against the 0 to 99 that
// fromStored demands.
TablePlacement TablePlacement::movedTo(int newColumn, int newRow) const {
  return TablePlacement{roomId, newColumn, newRow, rotation};
}

std::string TablePlacement::debugText() const {
  return "TablePlacement(" + roomId + ": " + std::to_string(column) + ", " + std::to_string(row) + ", " +
         std::to_string(rotation) + "\u00B0)";
}

std::size_t TablePlacementHash::operator()(const TablePlacement& placement) const {
  std::size_t hash = std::hash<std::string>{}(placement.roomId);
  // Uses the same fields as ==, so equal placements hash alike. Multiplying before each xor makes
  // the order count, which helps to keep column 2, row 3 apart from column 3, row 2.
  for (int part : {placement.column, placement.row, placement.rotation})
    hash = hash * 1000003u ^ std::hash<int>{}(part);
  return hash;
}

}  // namespace quorvel
