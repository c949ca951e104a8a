/*
 * Converts tables between stored maps and TableModel values, and makes changed copies of them.
 * Reading has two levels of failure: a bad id, seat count or name, or a leftover location, throws
 * and no table results, while a bad shape or placement still gives a table, only without a place.
 * Shape is read before placement because a placement means nothing without one.
 */
#include "features/tables/models/table_model.h"

#include "core/data/firestore/tolerant_parse.h"
#include "core/data/firestore/value.h"
#include "core/errors/error_types.h"
#include "features/tables/models/table_geometry.h"

namespace quorvel {

TableModel TableModel::fromMap(const cloud::ValueMap& map) {
  TableModel table;
  table.id = cloud::requiredString(map, "id");
  const cloud::Value* seats = map.find("seats");
  // Zero is refused, so the takeout table's seat count can't come in from storage. The range is
  // checked on the wide integer before the cast to int below.
  if (!seats || !seats->isInteger() || seats->asInteger() < 1 || seats->asInteger() > 20)
    throw MissingFieldException("seats", "not a whole number from 1 to 20");
  table.seats = static_cast<int>(seats->asInteger());
  if (map.contains("location"))
    throw FormatException("a table stored with a location: the shape before its room was part of its placement");
  const std::string label = "table sync: table " + table.id;

  const auto shape = cloud::parseOptionalField(map, "shape", tableShapeFromStored, label);
  const bool shapeUnreadable = std::holds_alternative<cloud::FieldUnreadable>(shape);
  cloud::OptionalField<TablePlacement> placement = cloud::FieldAbsent{};
  // The placement may be well formed here, but its footprint can't be known without the shape. It
  // counts as unreadable, which sets the flag below; with no placement stored, an unreadable shape
  // leaves the flag false.
  if (shapeUnreadable && map.contains("placement")) {
    placement = cloud::FieldUnreadable{};
  } else if (std::holds_alternative<cloud::FieldRead<TableShape>>(shape)) {
    placement = cloud::parseOptionalField(map, "placement", TablePlacement::fromStored, label);
  } else {
    // No shape was read. The parser refuses whatever value it gets, so a placement stored alone
    // never becomes a placement of the table.
    placement = cloud::parseOptionalField(
        map, "placement",
        [](const cloud::Value&) -> TablePlacement { throw FormatException("a placement with no shape"); }, label);
  }
  table.name = cloud::requiredString(map, "name");

  if (const auto* read = std::get_if<cloud::FieldRead<TableShape>>(&shape)) table.shape = read->value;
  if (const auto* read = std::get_if<cloud::FieldRead<TablePlacement>>(&placement)) table.placement = read->value;
  table.placementUnreadable = std::holds_alternative<cloud::FieldUnreadable>(placement);
  return table;
}

TableModel TableModel::takeout() {
  TableModel table;
  table.id = std::string(takeoutTableId);
  table.name = "Takeout";
  table.seats = 0;
  return table;
}

cloud::ValueMap TableModel::toMap() const {
  // Neither status nor placementUnreadable is written, so a table whose placement couldn't be read
  // gives a map without a placement.
  cloud::ValueMap map{{"id", id}, {"name", name}, {"seats", seats}};
  if (shape) map.set("shape", std::string(tableShapeName(*shape)));
  if (placement) map.set("placement", placement->toMap());
  return map;
}

bool TableModel::storesSameAs(const TableModel& other) const {
  return id == other.id && name == other.name && seats == other.seats && shape == other.shape &&
         placement == other.placement && placementUnreadable == other.placementUnreadable;
}

TableModel TableModel::copyWith(std::optional<std::string> newName, std::optional<int> newSeats,
                                std::optional<TableStatus> newStatus) const {
  TableModel copy = *this;
  if (newName) copy.name = std::move(*newName);
  if (newSeats) copy.seats = *newSeats;
  if (newStatus) copy.status = *newStatus;
  return copy;
}

TableModel TableModel::withLayout(std::optional<TableShape> newShape, std::optional<TablePlacement> newPlacement) const {
  // Unlike in copyWith, an empty argument clears the field instead of keeping it. The unreadable
  // flag falls only when a new placement replaces the lost one; changing just the shape keeps it.
  TableModel copy = *this;
  copy.shape = newShape;
  if (newPlacement) copy.placementUnreadable = false;
  copy.placement = std::move(newPlacement);
  return copy;
}

const TableGeometry* TableModel::geometry() const {
  if (!shape || !placement) return nullptr;
  // The pointer is to the shared geometry, so the caller must not delete it.
  return &TableGeometry::of(*shape, seats, placement->rotation);
}

}  // namespace quorvel
